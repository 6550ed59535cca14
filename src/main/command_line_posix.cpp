// The command tail on POSIX: the shell has split the command line into arguments, so they are joined again.
#include "main/command_line.h"
#include "main/command_tail.h"

namespace kestrel::main_sequence {

std::string system_command_tail(int argc, const char* const* argv) {
    return read_command_tail(join_arguments(argc, argv));
}

}  // namespace kestrel::main_sequence
