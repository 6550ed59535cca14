// The system's text on Windows: the command line is taken as UTF-16 and handed on as UTF-8, and the console
// is written in UTF-16, so every code page 437 character has a form.
#include "console/encoding.h"

namespace kestrel::encoding {

const Conversion& system_conversion() {
    static const Conversion conversion = own_conversion(Kind::utf8);
    return conversion;
}

Kind system_kind() {
    return Kind::utf8;
}

// Never multibyte: UTF-8 throughout.
Character next_character(const Conversion&, std::string_view) {
    return {};
}

}  // namespace kestrel::encoding
