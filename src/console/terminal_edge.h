// What a platform's terminal edge offers the console core: the system's side alone. It takes the terminal or
// console and gives it back (on every way out), writes what the core hands it, waits up to a time for input
// and says what came, and tells the time. It knows nothing of keys, frames' making or glyphs' choice; it
// includes this header and the plain data it carries only, and calls nothing of the core.
//
// The form of the writes and of the input is the platform's: a POSIX terminal takes bytes that the core
// rendered and sends bytes; the Windows console takes runs of UTF-16 glyphs at their places and sends key
// records (bytes where standard input is redirected); DOS's video memory takes the frame's code page 437
// cells as they are, and its keyboard BIOS sends PC keys. Each platform's edge defines the functions of its
// form, and the core file of that form (byte_terminal.cpp, console_terminal.cpp, video_terminal.cpp) is the
// one that calls them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/presentation.h"
#include "console/terminal_edge_data.h"

namespace kestrel::terminal_edge {

// The standard streams as they are, the screen's terminal opened where standard output is redirected. Changes
// nothing of the terminal.
Streams find();

// Raw input, the dialogue's modes set, the restore registered for every way out.
void take(const Modes& modes);

// A POSIX terminal: writes what the core rendered to the screen's terminal. `cursor_shown` and `shaped`: the
// cursor stands so once the bytes are out, and a frame has changed its shape; the way out on a signal
// restores accordingly.
void write_screen(std::string_view bytes, bool cursor_shown, bool shaped);

// The Windows console: the frame's runs, each as `glyphs` (one UTF-16 unit a cell, in the order of the runs),
// written at their places, the bells rung and the cursor placed, shown or hidden, and shaped.
void write_cells(const presentation::Frame& frame, const std::vector<std::u16string>& glyphs);

// The Windows console: no other process is attached to the program's console, so its window closes with the
// program (started in a window of its own).
bool console_alone();

// The Windows console: the code page that text for standard output (`error`: standard error) is written in,
// 0 where the stream is the console itself, which takes the text as UTF-16.
unsigned stream_code_page(bool error);

// The Windows console: the character's bytes in the code page; empty where the code page lacks it.
std::string in_code_page(unsigned code_page, char32_t code_point);

// Waits up to `wait_ms` (< 0 without limit, 0 not at all) for input, a resize, a continue after a stop or a
// control event.
Input wait(int wait_ms);

// DOS: the frame written into video memory.
void write_video(const presentation::Frame& frame);

// DOS: waits up to `ticks` of the BIOS clock (< 0 without limit) for one key, its bytes as the BIOS gives it
// (a character, or 0 and a scan code; Ctrl-Break 0 and 0); none when the wait ran out.
Input wait_ticks(int ticks);

// Milliseconds on a monotonic clock.
std::int64_t now_ms();

// Drops every byte or record waiting on standard input.
void drop_input();

// A POSIX terminal: stops the whole job, as the terminal itself would on Ctrl-Z if it were not a key.
void stop_job();

// Sleeps for `ms` milliseconds.
void pause(int ms);
// DOS: sleeps for `ticks` of the BIOS clock, giving the time slice back.
void pause_ticks(int ticks);

// Puts the terminal back as it was. Safe to call more than once; only the first call acts.
void give_back();

// Writes bytes to standard output or standard error as they are; needs no start. To the Windows console the
// bytes are UTF-8, written as its UTF-16.
void write_output(std::string_view bytes);
void write_error(std::string_view bytes);

// Closes standard output when the program wrote to it and names the first error that the writes or the close
// met, as the system names it; empty when there was none.
std::string close_output();

}  // namespace kestrel::terminal_edge
