// The screen the console keeps for the size a terminal or console window tells: the same rule on every
// platform.
#pragma once

#include "console/terminal.h"

namespace kestrel::screen_size {

// The largest screen the program keeps; a window that claims more shows it in its top left corner.
constexpr int MAX_ROWS = 256;
constexpr int MAX_COLS = 512;

// A side not told (0 or less) is the DOS screen's, a larger one is cut to the largest kept, and a screen of
// fewer than 2 rows, which cannot hold a prompt and its answer, is the DOS screen whole.
terminal::Size kept(terminal::Size told);

}  // namespace kestrel::screen_size
