// What a console edge of cells and key records (Windows) offers besides what every edge does: the frame's
// runs written at their places, waits in milliseconds that bring the key records and control events (bytes
// where standard input is redirected), and the clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/presentation.h"
#include "console/terminal_edge.h"

namespace kestrel::terminal_edge {

// The frame's runs, each as `glyphs` (one UTF-16 unit a cell, in the order of the runs), written at their
// places, the bells rung and the cursor placed, shown or hidden, and shaped.
void write_cells(const presentation::Frame& frame, const std::vector<std::u16string>& glyphs);

// Waits up to `wait_ms` (< 0 without limit, 0 not at all) for input, a resize or a control event.
Input wait(int wait_ms);

// Milliseconds on a monotonic clock.
std::int64_t now_ms();

// Sleeps for `ms` milliseconds.
void pause(int ms);

}  // namespace kestrel::terminal_edge
