// The values of the run that more than one of the dialogue's steps reads. They belong to the main sequence,
// whose namespace they keep, and are declared and defined here, below the steps, so that a step that reads
// one includes and links nothing of the sequence above it. The main sequence sets target_path and
// stored_line; new_line is written by the main sequence and the new-line entry.
#pragma once

#include <string>

namespace kestrel::main_sequence {

extern std::string target_path;  // the board's directory followed by "BBS.EXE"
extern std::string stored_line;  // the saver line as read from the field, 27 bytes
// The candidate for the new saver line: the message from the command tail until the new-line entry takes it
// over, then the line it settles for the question.
extern std::string new_line;

}  // namespace kestrel::main_sequence
