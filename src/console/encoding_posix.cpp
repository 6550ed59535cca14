// The locale's encoding on POSIX, as the environment names it (setlocale of the character-type category, the
// one that names the encoding, and nl_langinfo), and the tables between it and code page 437, built once
// through the C library's converter, iconv, which knows code page 437 as IBM437. Under UTF-8 the program's
// own glyph table serves: it is as exact and quicker to build. The program's own C library calls keep the C
// locale afterwards.
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cwchar>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/encoding.h"
#include "console/locale_conversion.h"

namespace kestrel::encoding {

namespace {

constexpr const char* CODE_PAGE_437 = "IBM437";
const iconv_t NO_CONVERTER = reinterpret_cast<iconv_t>(-1);

Conversion codeset_conversion(const char* codeset, bool single_byte);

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
    const iconv_t to_utf8 = iconv_open("UTF-8", conversion.codeset.c_str());
    if (to_utf8 == NO_CONVERTER) return {};
    Character found{0, std::nullopt};
    for (std::size_t length = 1; length <= std::min(text.size(), LONGEST); ++length) {
        std::string in(text.substr(0, length));
        char out[16];
        char* in_next = in.data();
        std::size_t in_left = in.size();
        char* out_next = out;
        std::size_t out_left = sizeof out;
        iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
        const std::size_t replaced = iconv(to_utf8, &in_next, &in_left, &out_next, &out_left);
        if (replaced != static_cast<std::size_t>(-1) || errno != EINVAL) {
            // Whole, or bytes that no more bytes can make a character of.
            found.length = replaced == static_cast<std::size_t>(-1) ? 1 : length;
            const std::string_view utf8(out, static_cast<std::size_t>(out_next - out));
            if (replaced == 0 && in_left == 0 && !utf8.empty()) {
                const cp437::Utf8Character character = cp437::next_utf8(utf8, 0);
                if (character.length == utf8.size()) found.code_point = character.code_point;
            }
            break;
        }
    }
    // Bytes that even the longest character could not finish form none.
    if (found.length == 0 && text.size() >= LONGEST) found.length = 1;
    iconv_close(to_utf8);
    return found;
}

Conversion locale_conversion(const char* locale) {
    // A locale that the system cannot load leaves the C library speaking the C locale's ASCII.
    if (std::setlocale(LC_CTYPE, locale) == nullptr) std::setlocale(LC_CTYPE, "C");
    const char* codeset = nl_langinfo(CODESET);
    Conversion found = std::strcmp(codeset, "UTF-8") == 0 ? own_conversion(Kind::utf8)
                                                          : codeset_conversion(codeset, MB_CUR_MAX == 1);
    std::setlocale(LC_CTYPE, "C");
    return found;
}

namespace {

// `text` converted whole and exactly; none when the encoding lacks a character of it (or the converter could
// not be opened).
std::optional<std::string> convert(iconv_t converter, std::string text) {
    if (converter == NO_CONVERTER) return std::nullopt;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    char out[16];
    char* in_next = text.data();
    std::size_t in_left = text.size();
    char* out_next = out;
    std::size_t out_left = sizeof out;
    // More than 0 is a count of characters replaced by something else: not the character itself.
    if (iconv(converter, &in_next, &in_left, &out_next, &out_left) != 0 || in_left != 0) return std::nullopt;
    if (iconv(converter, nullptr, nullptr, &out_next, &out_left) != 0) return std::nullopt;
    return std::string(out, static_cast<std::size_t>(out_next - out));
}

// The text is one character, one cell wide, in the locale set now.
bool one_cell(const std::string& text) {
    std::mbstate_t state{};
    wchar_t character = 0;
    const std::size_t length = std::mbrtowc(&character, text.data(), text.size(), &state);
    return length == text.size() && wcwidth(character) == 1;
}

// Each code page 437 byte in the locale's encoding, or its stand-in. iconv's code page 437 holds control
// characters below 0x20 and at 0x7F, where the DOS screen shows glyphs: those glyphs are converted instead.
void build_shown(Conversion& conversion, const char* codeset) {
    const iconv_t from_437 = iconv_open(codeset, CODE_PAGE_437);
    const iconv_t from_utf8 = iconv_open(codeset, "UTF-8");
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        std::optional<std::string> form;
        if (byte == 0) {
            form = " ";
        } else if (byte < 0x20 || byte == 0x7F) {
            form = convert(from_utf8, cp437::glyph_utf8(b));
        } else {
            form = convert(from_437, std::string(1, static_cast<char>(b)));
        }
        // Every locale's encoding holds printable ASCII, with a converter or without.
        if (!form && byte >= 0x20 && byte < 0x7F) form = std::string(1, static_cast<char>(b));
        // The screen keeps one cell per byte: a form twice as wide (box drawing in EUC-JP) is no form.
        if (form && !one_cell(*form)) form.reset();
        conversion.stand_in[byte] = !form || form->empty();
        conversion.shown[byte] = conversion.stand_in[byte] ? std::string(1, cp437::stand_in(b)) : *form;
    }
    if (from_437 != NO_CONVERTER) iconv_close(from_437);
    if (from_utf8 != NO_CONVERTER) iconv_close(from_utf8);
}

// Each byte from 0x80 on of a one-byte encoding: its character, and its code page 437 byte when it has one
// that shows (not a control byte; 0x7F shows as the house glyph). iconv's code page 437 lacks the
// control-range glyphs (¶ and § among them); the program's own table knows them.
void build_typed(Conversion& conversion, const char* codeset) {
    const iconv_t to_437 = iconv_open(CODE_PAGE_437, codeset);
    const iconv_t to_utf8 = iconv_open("UTF-8", codeset);
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        const auto utf8 = convert(to_utf8, text);
        const std::optional<char32_t> code_point =
            utf8 && !utf8->empty() ? cp437::next_utf8(*utf8, 0).code_point : std::nullopt;
        conversion.code_points[byte - 0x80] = code_point.value_or(0);
        std::optional<unsigned char> stored;
        if (const auto converted = convert(to_437, text); converted && converted->size() == 1) {
            stored = static_cast<unsigned char>((*converted)[0]);
        } else if (code_point) {
            stored = cp437::from_unicode(*code_point);
        }
        if (stored && *stored >= 0x20) conversion.stored[byte - 0x80] = *stored;
    }
    if (to_437 != NO_CONVERTER) iconv_close(to_437);
    if (to_utf8 != NO_CONVERTER) iconv_close(to_utf8);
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
}  // namespace kestrel::encoding
