// The command tail on DOS: the bytes that COMMAND.COM put at offset 80h of the program segment prefix, a
// length byte and the text ended by a carriage return. One text, upper-cased whole, as DOS names ignore
// letter case.
#include <string_view>

#include "main/command_line.h"
#include "main/command_tail.h"

namespace kestrel::main_sequence {

std::vector<std::string> system_arguments(int, const char* const*) {
    // In a .COM the PSP is the start of the program's own segment.
    const auto length = *reinterpret_cast<const unsigned char*>(0x80);
    const std::string_view raw(reinterpret_cast<const char*>(0x81), length);
    std::string tail = upper_case(read_command_tail(raw));
    if (tail.empty()) return {};
    return {std::move(tail)};
}

}  // namespace kestrel::main_sequence
