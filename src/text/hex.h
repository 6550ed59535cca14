// Numbers as the program's lines show them: upper-case hexadecimal digits, a fixed count of them.
#pragma once

#include <cstdint>
#include <string>

namespace kestrel::text {

// The last `digits` hexadecimal digits of `value`, the most significant first, upper case.
void append_hex(std::string& text, std::uint32_t value, int digits);

}  // namespace kestrel::text
