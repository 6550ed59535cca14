// What a PC's text screen and keyboard (DOS) offer besides what every edge does: the frame written into video
// memory, and waits counted in the BIOS clock's ticks.
#pragma once

#include "console/presentation.h"
#include "console/terminal_edge.h"

namespace kestrel::terminal_edge {

// The frame written into video memory.
void write_video(const presentation::Frame& frame);

// Waits up to `ticks` of the BIOS clock (< 0 without limit) for one key, its bytes as the BIOS gives it (a
// character, or 0 and a scan code; Ctrl-Break 0 and 0); none when the wait ran out.
Input wait_ticks(int ticks);

// Sleeps for `ticks` of the BIOS clock, giving the time slice back.
void pause_ticks(int ticks);

}  // namespace kestrel::terminal_edge
