// What a PC's text screen and keyboard (DOS) offer besides what every edge does: the frame written into video
// memory, and waits counted in the BIOS clock's ticks.
#pragma once

#include "console/presentation.h"
#include "console/terminal_edge.h"

namespace kestrel::terminal_edge {

// The frame written into video memory.
void write_video(const presentation::Frame& frame);

// Waits up to `ticks` of the BIOS clock (< 0 without limit) for one look at the keyboard that finds something:
// the keyboard buffer's entry it took and the Ctrl-Break and Ctrl-C handlers' notes, which the core makes
// keys (console/bios_keys.h); from a redirected standard input, one key's bytes (a character, or 0 and a scan
// code). Nothing when the wait ran out.
Input wait_ticks(int ticks);

// Sleeps for `ticks` of the BIOS clock, giving the time slice back.
void pause_ticks(int ticks);

}  // namespace kestrel::terminal_edge
