// The screen as text.
#include "console/screen_text.h"

namespace kestrel::screen_text {

std::string plain_rows(const screen::Screen& s, const encoding::Glyphs& glyphs, std::string_view line_end,
                       const OwnForms& own) {
    std::string text;
    std::size_t kept = 0;  // the length of the text up to the last row that is not empty
    for (int row = 1; row <= s.rows; ++row) {
        int last = s.cols;
        // A 0 byte counts as blank like a space. A wholly blank row stops at 0, so it adds only
        // its line end.
        while (last >= 1 && (screen::cell(s, row, last) == ' ' || screen::cell(s, row, last) == 0))
            --last;
        for (int col = 1; col <= last; ++col) {
            // Position in `own.forms`, negative before `own.first`: with 80 columns and `first`
            // 80, row 2 column 1 gives 80 + 0 - 80 = 0.
            const long index = static_cast<long>(row - 1) * s.cols + (col - 1) - own.first;
            if (index >= 0 && index < static_cast<long>(own.forms.size()) &&
                !own.forms[static_cast<std::size_t>(index)].empty()) {
                text += own.forms[static_cast<std::size_t>(index)];
            } else {
                text += glyphs[screen::cell(s, row, col)];
            }
        }
        text += line_end;
        if (last >= 1) kept = text.size();
    }
    // Cuts the line ends of the trailing empty rows; a blank screen leaves no text.
    text.resize(kept);
    return text;
}

}  // namespace kestrel::screen_text
