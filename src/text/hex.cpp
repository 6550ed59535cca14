// Hexadecimal digits.
#include "text/hex.h"

#include <string_view>

namespace kestrel::text {

void append_hex(std::string& text, std::uint32_t value, int digits) {
    constexpr std::string_view DIGITS = "0123456789ABCDEF";
    // With two digits, 0x1F is shifted by 4, then by 0, giving "1F"; beyond eight digits the shift
    // would exceed 31.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        text += DIGITS[(value >> shift) & 0xF];
}

}  // namespace kestrel::text
