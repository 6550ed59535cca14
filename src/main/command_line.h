// The command tail as this system hands it to the program.
#pragma once

#include <string>

namespace kestrel::main_sequence {

// The program's command tail, read by the rules of read_command_tail. On POSIX it is the arguments joined
// with single spaces; on Windows, the program's own command line after its name, upper-cased whole, as names
// there ignore letter case as they did on DOS; on DOS, the tail that COMMAND.COM put in the PSP, upper-cased
// whole.
std::string system_command_tail(int argc, const char* const* argv);

}  // namespace kestrel::main_sequence
