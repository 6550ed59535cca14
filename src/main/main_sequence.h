// The run from start to credits: help, banner, the board's directory, the stored saver line, then the new
// line and its confirmation, and the credits.
#pragma once

#include <string>

namespace kestrel::main_sequence {

// The whole run, from what the command line holds: the help screen first when asked for, the directory
// (empty when none was given) and the message; ends the program.
[[noreturn]] void run(bool help_screen, const std::string& directory, const std::string& message);

void show_help();
void show_credits();

}  // namespace kestrel::main_sequence
