// The candidate for the new saver line: the message from the command line as given, or an answer typed at the
// prompt and fitted to the field; shown on the row below the prompt's.
#pragma once

#include <string>

namespace kestrel::fitting {

// The candidate. Handed over holding the command line's message, or empty.
extern std::string new_line;

// Once per run, after the stored line is shown: the message, or the prompt.
void enter_new_line();

// The prompt "New saver line? ", again after each N at the question.
void ask_new_line();

}  // namespace kestrel::fitting
