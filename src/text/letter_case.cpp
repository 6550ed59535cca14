// Upper-casing a to z.
#include "text/letter_case.h"

namespace kestrel::text {

std::string upper_case(std::string_view text) {
    std::string upper(text);
    for (char& byte : upper) {
        if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
    }
    return upper;
}

}  // namespace kestrel::text
