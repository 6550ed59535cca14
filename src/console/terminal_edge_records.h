// What a console edge of cells and key records (Windows) offers besides what every edge does: the frame's
// runs written at their places, waits in milliseconds that bring the key records and control events (bytes
// where standard input is redirected), the clock, whether the console's window closes with the program, and
// the code page of a redirected standard stream.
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

// No other process is attached to the program's console, so its window closes with the program (started in a
// window of its own).
bool console_alone();

// The code page that text for standard output (`error`: standard error) is written in; 0 where the stream is
// the console itself, which takes the text as UTF-16.
unsigned stream_code_page(bool error);

// The character's bytes in the code page; empty where the code page lacks it.
std::string in_code_page(unsigned code_page, char32_t code_point);

}  // namespace kestrel::terminal_edge
