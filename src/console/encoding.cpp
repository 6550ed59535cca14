// The conversions the program knows by itself.
#include "console/encoding.h"

#include "console/cp437.h"

namespace kestrel::encoding {

Conversion own_conversion(Kind kind) {
    Conversion conversion;
    conversion.kind = kind;
    // The counter is wider than a byte: an unsigned char would wrap from 0xFF to 0 and never end
    // the loop.
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        if (kind == Kind::utf8) {
            conversion.shown[byte] = cp437::glyph_utf8(b);
        } else {
            conversion.shown[byte] = std::string(1, byte == 0 ? ' ' : static_cast<char>(b));
        }
    }
    // No stand_in bit is set, since no byte is replaced by an ASCII look-alike; the single_byte
    // and multibyte fields keep their defaults.
    return conversion;
}

}  // namespace kestrel::encoding
