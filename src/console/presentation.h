// What the console hands its platform edge to show: plain data, the same on every platform. The console
// presents at each wait for a key, each pause and at the end, and at no other time; each frame carries what
// changed since the frame before, so an edge keeps no screen model of its own.
#pragma once

#include <string>
#include <vector>

namespace kestrel::presentation {

// Cells of one row, left to right from `col` (rows and columns count from 1).
struct Run {
    int row = 1;
    int col = 1;
    std::string cells;  // code page 437 bytes
};

// The cursor's form, which shows the line editor's mode as the DOS cursor does: an underline while typing
// overwrites (and wherever no line is edited), a block while it inserts.
enum class CursorShape { underline, block };

struct Frame {
    int rows = 25;
    int cols = 80;
    // The screen was blanked since the last frame (or the edge asked for the whole screen): the runs then
    // hold every cell that is not blank, as changes from a blank screen.
    bool cleared = false;
    std::vector<Run> runs;  // every cell changed since the last frame, row by row
    int bells = 0;
    bool cursor_visible = false;
    int cursor_row = 1;  // the print position; where the cursor stands when it is shown
    int cursor_col = 1;
    CursorShape cursor_shape = CursorShape::underline;
};

}  // namespace kestrel::presentation
