// The run from start to credits: help, banner, the board's directory, the stored saver line, then the new
// line and its confirmation, and the credits.
#pragma once

#include <string>

namespace kestrel::main_sequence {

extern std::string install_dir;  // the directory that holds BBS.EXE, ending in target::DIRECTORY_END
extern std::string new_line;     // the message from the command tail, until the new-line entry takes it
extern std::string target_path;  // install_dir followed by "BBS.EXE"
extern std::string stored_line;  // the saver line as read from the field, 27 bytes
extern int space_pos;
extern short tail_found;
extern short prompt_found;

// The whole run, from the command tail as the system hands it over; ends the program.
[[noreturn]] void run(const std::string& command_tail);

void show_help();
short check_install_dir();
void show_credits();

}  // namespace kestrel::main_sequence
