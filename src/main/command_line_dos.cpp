// The command tail on DOS: the bytes that COMMAND.COM put at offset 80h of the program segment prefix, a
// length byte and the text ended by a carriage return. Upper-cased whole, as DOS names ignore letter case.
#include <string_view>

#include "main/command_line.h"
#include "main/command_tail.h"

namespace kestrel::main_sequence {

std::string system_command_tail(int, const char* const*) {
    // In a .COM the PSP is the start of the program's own segment.
    const auto length = *reinterpret_cast<const unsigned char*>(0x80);
    const std::string_view raw(reinterpret_cast<const char*>(0x81), length);
    return upper_case(read_command_tail(raw));
}

}  // namespace kestrel::main_sequence
