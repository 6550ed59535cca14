// The values of the run that more than one step of the dialogue reads. Each keeps its owner (the main
// sequence sets them first); they are declared here, apart, so that a step that reads one needs nothing of
// the steps before it.
#pragma once

#include <string>

namespace kestrel::main_sequence {

extern std::string target_path;  // the board's directory followed by "BBS.EXE"
extern std::string stored_line;  // the saver line as read from the field, 27 bytes
// The candidate for the new saver line: the message from the command tail until the new-line entry takes it
// over, then the line it settles for the question.
extern std::string new_line;

}  // namespace kestrel::main_sequence
