// The end of the run that the terminal's byte and record forms share (byte_terminal.cpp,
// console_terminal.cpp): the screen's rows written as text to a standard output that is no terminal, then the
// terminal given back. DOS's form has none of it, since its standard output never takes the rows.
#pragma once

#include <string_view>

#include "console/screen.h"

namespace kestrel::transcript_terminal {

// Ends the run once: `output_terminal` as the form's start found standard output, `row_end` the line end of
// the rows as this system's text files have it. Each form keeps whether it has ended, and calls this once.
void finish(const screen::Screen& s, bool output_terminal, std::string_view row_end);

}  // namespace kestrel::transcript_terminal
