// The whole screen as plain text rows, for when standard output is no terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/encoding.h"
#include "console/screen.h"

namespace kestrel::screen_text {

// Cells written otherwise than by their byte's glyph: from cell `first` on (counted from 0 at row 1, column
// 1), a text for each; an empty one leaves its cell to the glyph.
struct OwnForms {
    long first = 0;
    std::vector<std::string> forms;
};

// Every row, each byte as its form in `glyphs` (or in `own`), trailing blanks dropped, ended by `line_end`;
// trailing empty rows dropped.
std::string plain_rows(const screen::Screen& s, const encoding::Glyphs& glyphs, std::string_view line_end,
                       const OwnForms& own = {});

}  // namespace kestrel::screen_text
