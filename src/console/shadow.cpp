// Frames from the screen model and the shadow of what the edge was last handed.
#include "console/shadow.h"

#include <algorithm>

namespace kestrel::shadow {

presentation::Frame next_frame(Shadow& shadow, screen::Screen& s, bool cursor_visible, bool whole) {
    presentation::Frame frame;
    frame.rows = s.rows;
    frame.cols = s.cols;
    frame.cleared = s.cleared || whole || shadow.cells.size() != s.cells.size();
    // After a clear the edge starts from a blank screen, and the runs are changes from that.
    if (frame.cleared) shadow.cells.assign(s.cells.size(), ' ');
    for (int row = 1; row <= s.rows; ++row) {
        const std::size_t base = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(s.cols);
        const auto changed = [&](int col) { return s.cells[base + col - 1] != shadow.cells[base + col - 1]; };
        int col = 1;
        while (col <= s.cols) {
            if (!changed(col)) {
                ++col;
                continue;
            }
            presentation::Run run{row, col, {}};
            for (; col <= s.cols && changed(col); ++col)
                run.cells += static_cast<char>(s.cells[base + col - 1]);
            frame.runs.push_back(std::move(run));
        }
    }
    std::copy(s.cells.begin(), s.cells.end(), shadow.cells.begin());
    frame.bells = s.bells;
    frame.cursor_visible = cursor_visible;
    frame.cursor_row = s.row;
    frame.cursor_col = s.col;
    s.bells = 0;
    s.cleared = false;
    return frame;
}

}  // namespace kestrel::shadow
