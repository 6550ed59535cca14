// The screen as text for a terminal or a file: each byte as its glyph in the locale's encoding, and the whole
// screen as plain text rows for when standard output is no terminal.
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

namespace kestrel::screen_text {

// UTF-8 of the byte's code page 437 glyph; where the locale is not UTF-8, printable ASCII as itself, a blank
// for byte 0 and "?" for the rest.
void append_glyph(std::string& out, unsigned char byte, bool utf8);

// Every row, trailing blanks dropped, ended by `line_end`; trailing empty rows dropped.
std::string plain_rows(const screen::Screen& s, bool utf8, std::string_view line_end);

}  // namespace kestrel::screen_text
