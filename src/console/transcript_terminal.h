// What the terminal's byte and record forms share (byte_terminal.cpp, console_terminal.cpp): the streams
// that the start found, and the end of the run, which writes the screen's rows as text to a standard output
// that is no terminal. Each form fixes the rows' line end and clears its own decoders; DOS's form has none of
// it, since its standard output never takes the rows.
#pragma once

#include <string_view>

#include "console/screen.h"
#include "console/terminal_edge_data.h"

namespace kestrel::transcript_terminal {

// As the form's start found them.
extern terminal_edge::Streams streams;
// The terminal is given back: nothing more is drawn.
extern bool finished;

// Fixed by each form: the line end of the rows on standard output, as this system's text files have it.
extern const std::string_view ROW_END;

// Defined by each form: what it shows and waits for on the screen `s` at the end, before the terminal is
// given back.
void before_give_back(const screen::Screen& s);

// Defined by each form: drops the keys that its decoders hold and have not handed out.
void clear_decoded();

}  // namespace kestrel::transcript_terminal
