// Control bytes shown as escapes.
#include "text/printable.h"

#include "text/hex.h"

namespace kestrel::text {

std::string printable(std::string_view text) {
    std::string shown;
    for (const char byte : text) {
        // Where char is signed, a byte above 127 would be negative, count as below 0x20 and be
        // escaped.
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || code == 0x7F) {
            // A tab, code 9, comes out as \x09.
            shown += "\\x";
            append_hex(shown, code, 2);
        } else {
            shown += byte;
        }
    }
    return shown;
}

}  // namespace kestrel::text
