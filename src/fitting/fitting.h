// The candidate for the new saver line: the message from the command line or an answer typed at the prompt,
// fitted to the field and shown, as it will be written, on the row below the prompt's.
#pragma once

#include <string_view>

namespace kestrel::fitting {

// The label of the candidate's row; the fitted line follows it.
constexpr std::string_view NEW_LINE_LABEL = "New saver line for TriBBS = ";

// Once per run, after the stored line is shown: the message from the command line (main_sequence::new_line),
// or the prompt.
void enter_new_line();

// The prompt "New saver line? ", again after each N at the question.
void ask_new_line();

}  // namespace kestrel::fitting
