// The screen as text.
#include "console/screen_text.h"

#include "console/cp437.h"

namespace kestrel::screen_text {

void append_glyph(std::string& out, unsigned char byte, bool utf8) {
    if (utf8) {
        out += cp437::glyph_utf8(byte);
    } else if (byte >= 32 && byte < 127) {
        out += static_cast<char>(byte);
    } else {
        out += byte == 0 ? ' ' : '?';
    }
}

std::string plain_rows(const screen::Screen& s, bool utf8, std::string_view line_end) {
    std::string text;
    std::size_t kept = 0;  // the length of the text up to the last row that is not empty
    for (int row = 1; row <= s.rows; ++row) {
        int last = s.cols;
        while (last >= 1 && (screen::cell(s, row, last) == ' ' || screen::cell(s, row, last) == 0))
            --last;
        for (int col = 1; col <= last; ++col)
            append_glyph(text, screen::cell(s, row, col), utf8);
        text += line_end;
        if (last >= 1) kept = text.size();
    }
    text.resize(kept);
    return text;
}

}  // namespace kestrel::screen_text
