// The terminal as the console uses it: taken and given back, the frames the console presents shown, keys read
// and waited for. One core file per form of the platform's edge realises it over that form's edge header
// (console/terminal_edge_bytes.h, _records.h, _video.h): byte_terminal.cpp, console_terminal.cpp or
// video_terminal.cpp.
#pragma once

#include <string_view>

#include "console/keys.h"
#include "console/presentation.h"
#include "console/screen.h"
#include "console/terminal_edge_data.h"

namespace kestrel::terminal {

struct Size {
    int rows = 25;
    int cols = 80;
};

// Raw input, hidden cursor, restore registered for every way out. Returns what the standard streams are and
// the screen's size as the system tells it, 0 for a side it does not know; the console keeps what it can draw
// (screen_size). A terminal that the screen would be drawn on but that cannot place the cursor ends the
// program, status 2, with a line on standard error. What the program writes to standard output and error
// goes through write_output and write_error, and closes at the edge (terminal_edge::close_output).
terminal_edge::Streams start();

// Brings the screen in line with the frame: its changed cells, its bells, the cursor. The console presents
// before each wait for a key, each pause and at the end, and at no other time.
void present(const presentation::Frame& frame);

// The screen must be drawn whole again (after a resize): the next frame is to be a whole one. Reading the
// request takes it.
bool repaint_wanted();

// The next key from standard input, in PC form. `wait_ms` < 0 blocks until a key comes or a repaint is
// wanted, using no processor time; 0 does not wait. Returns false at the end of the input (or on an input
// error); true with an empty key when the wait ran out or was cut short for a repaint.
bool read_key(keys::Key& key, int wait_ms);

// Drops every byte that is waiting on standard input and every key decoded but not yet taken.
void drop_input();

// Sleeps for a short while, for the pause before the error report's key wait.
void pause_ms(int ms);

// Text of the system's encoding to standard output or standard error, as the platform's streams take it:
// as it is, or on Windows in the stream's code page. Needs no start.
void write_output(std::string_view text);
void write_error(std::string_view text);

// Puts the terminal back as it was (cursor shown, mode restored) and, without a terminal on standard output,
// writes the screen's rows there as plain text. Safe to call more than once; only the first call acts.
void finish(const screen::Screen& s);

}  // namespace kestrel::terminal
