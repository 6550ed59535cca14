// The arguments on POSIX: as the shell split them, in the locale's encoding.
#include "entry/command_line.h"

namespace kestrel::command_line {

std::vector<std::string> arguments(int argc, const char* const* argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace kestrel::command_line
