// Upper-casing a to z.
#include "text/letter_case.h"

namespace kestrel::text {

char upper_case(char byte) {
    // Bytes above 127 fail this range test whether char is signed or not, so they come back
    // unchanged.
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

std::string upper_case(std::string_view text) {
    std::string upper(text);
    for (char& byte : upper)
        byte = upper_case(byte);
    return upper;
}

}  // namespace kestrel::text
