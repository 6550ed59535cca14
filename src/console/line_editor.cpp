// The line of code page 437 bytes: each byte shows as itself, and every ordinary key from the space on types
// its byte.
#include "console/line_editing.h"

namespace kestrel::line_editing {

unsigned char cell_of(char byte) {
    return static_cast<unsigned char>(byte);
}

std::optional<char> typed_unit(const std::string&, const keys::Key& key) {
    if (static_cast<unsigned char>(key[0]) < 32) return std::nullopt;
    return key[0];
}

}  // namespace kestrel::line_editing
