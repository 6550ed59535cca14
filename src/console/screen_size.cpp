// The screen size kept for the size told.
#include "console/screen_size.h"

#include <algorithm>

namespace kestrel::screen_size {

terminal::Size kept(terminal::Size told) {
    terminal::Size size;
    if (told.rows > 0) size.rows = std::min(told.rows, MAX_ROWS);
    if (told.cols > 0) size.cols = std::min(told.cols, MAX_COLS);
    if (size.rows < 2) return terminal::Size{};
    return size;
}

}  // namespace kestrel::screen_size
