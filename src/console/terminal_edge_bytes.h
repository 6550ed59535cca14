// What a terminal edge that speaks in bytes (POSIX) offers besides what every edge does: the core's rendered
// bytes written to the screen's terminal, waits in milliseconds that bring the bytes typed, the clock, and
// the stop of the job.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/terminal_edge.h"

namespace kestrel::terminal_edge {

// Writes what the core rendered to the screen's terminal. `cursor_shown` and `shaped`: the cursor stands so
// once the bytes are out, and a frame has changed its shape; the way out on a signal restores accordingly.
void write_screen(std::string_view bytes, bool cursor_shown, bool shaped);

// The bytes that give the cursor its own shape back from now on, in place of the start's `own_shape`: what
// the terminal reported of it meanwhile.
void give_back_shape(std::string_view bytes);

// Waits up to `wait_ms` (< 0 without limit, 0 not at all) for input, a resize or a continue after a stop.
Input wait(int wait_ms);

// Milliseconds on a monotonic clock.
std::int64_t now_ms();

// Stops the whole job, as the terminal itself would on Ctrl-Z if it were not a key.
void stop_job();

// Sleeps for `ms` milliseconds.
void pause(int ms);

}  // namespace kestrel::terminal_edge
