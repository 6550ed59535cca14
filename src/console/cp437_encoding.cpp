// The system's text where it is code page 437, the board's own (DOS): the command tail and path names need no
// conversion, and the screen shows the bytes themselves, so none of the conversion's tables is filled.
#include "console/encoding.h"

namespace kestrel::encoding {

namespace {

const Conversion CODE_PAGE_437 = [] {
    Conversion conversion;
    conversion.kind = Kind::cp437;
    return conversion;
}();

}  // namespace

const Conversion& system_conversion() {
    return CODE_PAGE_437;
}

Kind kind_of(const Conversion&) {
    return Kind::cp437;
}

// Never multibyte: code page 437 throughout.
Character next_character(const Conversion&, std::string_view) {
    return {};
}

std::string multibyte_form(const Conversion&, char32_t) {
    return {};
}

}  // namespace kestrel::encoding
