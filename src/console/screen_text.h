// The whole screen as plain text rows, for when standard output is no terminal.
#pragma once

#include <string>
#include <string_view>

#include "console/encoding.h"
#include "console/screen.h"

namespace kestrel::screen_text {

// Every row, each byte as its form in `glyphs`, trailing blanks dropped, ended by `line_end`; trailing empty
// rows dropped.
std::string plain_rows(const screen::Screen& s, const encoding::Glyphs& glyphs, std::string_view line_end);

}  // namespace kestrel::screen_text
