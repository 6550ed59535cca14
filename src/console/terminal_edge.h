// What every platform's terminal edge offers the console core: the system's side alone. It takes the terminal
// or console and gives it back (on every way out), and writes the program's own output. It knows nothing of
// keys, frames' making or glyphs' choice; it includes its form's header and the plain data it carries only,
// and calls nothing of the core.
//
// The form of the writes, of the input and of the clock is the platform's, each in a header of its own that
// includes this one: bytes for a POSIX terminal (terminal_edge_bytes.h), the Windows console's cells and key
// records (terminal_edge_records.h), DOS's video memory and keyboard BIOS (terminal_edge_video.h). The core
// file of that form (byte_terminal.cpp, console_terminal.cpp, video_terminal.cpp) is the one that calls them.
#pragma once

#include <string>
#include <string_view>

#include "console/terminal_edge_data.h"

namespace kestrel::terminal_edge {

// The standard streams as they are, the screen's terminal opened where standard output is redirected. Changes
// nothing of the terminal.
Streams find();

// Raw input, the dialogue's modes set, the restore registered for every way out.
void take(const Modes& modes);

// Drops every byte, record or key waiting on standard input.
void drop_input();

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
