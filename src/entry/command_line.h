// The program's arguments as this system hands them over.
#pragma once

#include <string>
#include <vector>

namespace kestrel::command_line {

// The arguments after the program's name. On POSIX the shell has split them; on Windows the program's own
// command line is split by the rules of CommandLineToArgvW (quotes honoured), a quote in the directory ends
// it (options::with_quote_ending_directory), and each argument is UTF-8. On DOS, where the board's tools take
// no options, the tail that COMMAND.COM put in the PSP is one text, read by the rules of read_command_tail
// and upper-cased whole; none when it is empty.
std::vector<std::string> arguments(int argc, const char* const* argv);

}  // namespace kestrel::command_line
