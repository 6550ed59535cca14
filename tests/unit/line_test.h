// What the tests of the typed lines share: keys joined into one typing, a PC key by its scan code, and a row
// of the screen as it reads.
#pragma once

#include <string>
#include <vector>

#include "console/keys.h"
#include "console/screen.h"

namespace kestrel::line_test {

inline std::vector<keys::Key> operator+(std::vector<keys::Key> a, const std::vector<keys::Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::vector<keys::Key> scan(unsigned char code) {
    return {keys::extended(code)};
}

// Row `row`'s cells as bytes, trailing blanks dropped.
inline std::string row_text(const screen::Screen& s, int row) {
    std::string text;
    for (int col = 1; col <= s.cols; ++col)
        text += static_cast<char>(screen::cell(s, row, col));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace kestrel::line_test
