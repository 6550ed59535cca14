// The system's text where it is UTF-8 throughout (Windows): the command line is taken as UTF-16 and handed on
// as UTF-8, and the console is written in UTF-16, so every code page 437 character has a form.
#include "console/encoding.h"

namespace kestrel::encoding {

const Conversion& system_conversion() {
    static const Conversion conversion = own_conversion(Kind::utf8);
    return conversion;
}

// The tests hand over other kinds as well.
Kind kind_of(const Conversion& conversion) {
    return conversion.kind;
}

// Never multibyte: UTF-8 throughout.
Character next_character(const Conversion&, std::string_view) {
    return {};
}

std::string multibyte_form(const Conversion&, char32_t) {
    return {};
}

}  // namespace kestrel::encoding
