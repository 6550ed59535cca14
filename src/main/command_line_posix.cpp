// The arguments on POSIX: as the shell split them, in the locale's encoding.
#include "main/command_line.h"

namespace kestrel::main_sequence {

std::vector<std::string> system_arguments(int argc, const char* const* argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace kestrel::main_sequence
