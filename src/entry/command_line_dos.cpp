// The command tail on DOS: the bytes that COMMAND.COM put at offset 80h of the program segment prefix, a
// length byte and the text ended by a carriage return. One text, upper-cased whole, as DOS names ignore
// letter case.
#include <string_view>

#include "entry/command_line.h"
#include "entry/command_tail.h"
#include "text/letter_case.h"

namespace kestrel::command_line {

std::vector<std::string> arguments(int, const char* const*) {
    // In a .COM the PSP is the start of the program's own segment.
    const auto length = *reinterpret_cast<const unsigned char*>(0x80);
    const std::string_view raw(reinterpret_cast<const char*>(0x81), length);
    std::string tail = text::upper_case(command_tail::read_command_tail(raw));
    if (tail.empty()) return {};
    return {std::move(tail)};
}

}  // namespace kestrel::command_line
