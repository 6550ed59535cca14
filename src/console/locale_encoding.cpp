// The system's text where the platform names it by a locale (POSIX): the tables between the locale's encoding
// and code page 437, built once from the C library's answers (console/locale_edge.h), its converter knowing
// code page 437 as IBM437. Under UTF-8 the program's own glyph table serves: it is as exact and quicker to
// build. The program's own C library calls keep the C locale afterwards.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/encoding.h"
#include "console/locale_conversion.h"
#include "console/locale_edge.h"

namespace kestrel::encoding {

namespace {

constexpr const char* CODE_PAGE_437 = "IBM437";

using locale_edge::Converted;

// `text` converted whole and exactly; none when the encoding lacks a character of it (or the converter could
// not be opened).
std::optional<std::string> exactly(locale_edge::Converter converter, std::string_view text) {
    Converted converted = locale_edge::convert(converter, text);
    if (converted.outcome != Converted::Outcome::exact) return std::nullopt;
    return std::move(converted.text);
}

// Each code page 437 byte in the locale's encoding, or its stand-in. iconv's code page 437 holds control
// characters below 0x20 and at 0x7F, where the DOS screen shows glyphs: those glyphs are converted instead.
void build_shown(Conversion& conversion, const char* codeset) {
    const locale_edge::Converter from_437 = locale_edge::open_converter(codeset, CODE_PAGE_437);
    const locale_edge::Converter from_utf8 = locale_edge::open_converter(codeset, "UTF-8");
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        std::optional<std::string> form;
        if (byte == 0) {
            form = " ";
        } else if (byte < 0x20 || byte == 0x7F) {
            form = exactly(from_utf8, cp437::glyph_utf8(b));
        } else {
            form = exactly(from_437, std::string(1, static_cast<char>(b)));
        }
        // Every locale's encoding holds printable ASCII, with a converter or without.
        if (!form && byte >= 0x20 && byte < 0x7F) form = std::string(1, static_cast<char>(b));
        // The screen keeps one cell per byte: a form twice as wide (box drawing in EUC-JP) is no form.
        if (form && !locale_edge::one_cell(*form)) form.reset();
        conversion.stand_in[byte] = !form || form->empty();
        conversion.shown[byte] = conversion.stand_in[byte] ? std::string(1, cp437::stand_in(b)) : *form;
    }
    locale_edge::close_converter(from_437);
    locale_edge::close_converter(from_utf8);
}

// Each byte from 0x80 on of a one-byte encoding: its character, and its code page 437 byte when it has one
// that shows (not a control byte; 0x7F shows as the house glyph). iconv's code page 437 lacks the
// control-range glyphs (¶ and § among them); the program's own table knows them.
void build_typed(Conversion& conversion, const char* codeset) {
    const locale_edge::Converter to_437 = locale_edge::open_converter(CODE_PAGE_437, codeset);
    const locale_edge::Converter to_utf8 = locale_edge::open_converter("UTF-8", codeset);
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        const auto utf8 = exactly(to_utf8, text);
        const std::optional<char32_t> code_point =
            utf8 && !utf8->empty() ? cp437::next_utf8(*utf8, 0).code_point : std::nullopt;
        conversion.code_points[byte - 0x80] = code_point.value_or(0);
        std::optional<unsigned char> stored;
        if (const auto converted = exactly(to_437, text); converted && converted->size() == 1) {
            stored = static_cast<unsigned char>((*converted)[0]);
        } else if (code_point) {
            stored = cp437::from_unicode(*code_point);
        }
        if (stored && *stored >= 0x20) conversion.stored[byte - 0x80] = *stored;
    }
    locale_edge::close_converter(to_437);
    locale_edge::close_converter(to_utf8);
}

// The converter from `codeset` to UTF-8, opened once and kept open: the command line and every typed
// character of a multibyte locale ask it, character by character.
locale_edge::Converter to_utf8_from(const std::string& codeset) {
    static std::string opened_for;
    static locale_edge::Converter converter;
    if (!converter.open || opened_for != codeset) {
        locale_edge::close_converter(converter);
        converter = locale_edge::open_converter("UTF-8", codeset.c_str());
        opened_for = codeset;
    }
    return converter;
}

// The converter from UTF-8 to `codeset`, opened once and kept open, for the directory prompt's characters.
locale_edge::Converter from_utf8_to(const std::string& codeset) {
    static std::string opened_for;
    static locale_edge::Converter converter;
    if (!converter.open || opened_for != codeset) {
        locale_edge::close_converter(converter);
        converter = locale_edge::open_converter(codeset.c_str(), "UTF-8");
        opened_for = codeset;
    }
    return converter;
}

Conversion codeset_conversion(const char* codeset, bool single_byte) {
    Conversion conversion;
    conversion.kind = single_byte ? Kind::single_byte : Kind::multibyte;
    if (!single_byte) conversion.codeset = codeset;
    build_shown(conversion, codeset);
    if (single_byte) build_typed(conversion, codeset);
    return conversion;
}

}  // namespace

const Conversion& system_conversion() {
    static const Conversion conversion = locale_conversion("");
    return conversion;
}

Kind kind_of(const Conversion& conversion) {
    return conversion.kind;
}

Character next_character(const Conversion& conversion, std::string_view text) {
    // The longest character of any encoding the C library knows.
    constexpr std::size_t LONGEST = 6;
    const locale_edge::Converter to_utf8 = to_utf8_from(conversion.codeset);
    if (!to_utf8.open) return {};
    Character found{0, std::nullopt};
    for (std::size_t length = 1; length <= std::min(text.size(), LONGEST); ++length) {
        const Converted converted = locale_edge::convert(to_utf8, text.substr(0, length));
        if (converted.outcome == Converted::Outcome::incomplete) continue;
        // Whole, or bytes that no more bytes can make a character of.
        found.length = converted.outcome == Converted::Outcome::invalid ? 1 : length;
        if (converted.outcome == Converted::Outcome::exact && !converted.text.empty()) {
            const cp437::Utf8Character character = cp437::next_utf8(converted.text, 0);
            if (character.length == converted.text.size()) found.code_point = character.code_point;
        }
        break;
    }
    // Bytes that even the longest character could not finish form none.
    if (found.length == 0 && text.size() >= LONGEST) found.length = 1;
    return found;
}

std::string multibyte_form(const Conversion& conversion, char32_t character) {
    return exactly(from_utf8_to(conversion.codeset), cp437::utf8_of(character)).value_or("");
}

Conversion locale_conversion(const char* locale) {
    const locale_edge::Locale found = locale_edge::use_locale(locale);
    Conversion conversion = found.codeset == "UTF-8"
                                ? own_conversion(Kind::utf8)
                                : codeset_conversion(found.codeset.c_str(), found.single_byte);
    locale_edge::use_c_locale();
    return conversion;
}

}  // namespace kestrel::encoding
