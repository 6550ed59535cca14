// The POSIX locale edge: the locale's encoding as the environment names it (setlocale of the character-type
// category, the one that names the encoding, and nl_langinfo), characters' widths, and the C library's
// converter, iconv.
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cwchar>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/locale_edge.h"

namespace kestrel::locale_edge {

namespace {

const iconv_t NO_CONVERTER = reinterpret_cast<iconv_t>(-1);

iconv_t handle_of(Converter converter) {
    return converter.open ? static_cast<iconv_t>(converter.handle) : NO_CONVERTER;
}

}  // namespace

Locale use_locale(const char* locale) {
    // A locale that the system cannot load leaves the C library speaking the C locale's ASCII.
    if (std::setlocale(LC_CTYPE, locale) == nullptr) std::setlocale(LC_CTYPE, "C");
    return Locale{nl_langinfo(CODESET), MB_CUR_MAX == 1};
}

void use_c_locale() {
    std::setlocale(LC_CTYPE, "C");
}

Converter open_converter(const char* to, const char* from) {
    const iconv_t converter = iconv_open(to, from);
    if (converter == NO_CONVERTER) return {};
    return Converter{static_cast<void*>(converter), true};
}

void close_converter(Converter converter) {
    if (converter.open) iconv_close(handle_of(converter));
}

Converted convert(Converter converter, std::string_view text) {
    Converted converted;
    const iconv_t handle = handle_of(converter);
    if (handle == NO_CONVERTER) return converted;
    iconv(handle, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    std::string in(text);
    char out[16];
    char* in_next = in.data();
    std::size_t in_left = in.size();
    char* out_next = out;
    std::size_t out_left = sizeof out;
    const std::size_t replaced = iconv(handle, &in_next, &in_left, &out_next, &out_left);
    if (replaced == static_cast<std::size_t>(-1)) {
        converted.outcome = errno == EINVAL ? Converted::Outcome::incomplete : Converted::Outcome::invalid;
        return converted;
    }
    // More than 0 is a count of characters replaced by something else: not the character itself.
    const bool flushed = iconv(handle, nullptr, nullptr, &out_next, &out_left) == 0;
    converted.outcome =
        replaced == 0 && in_left == 0 && flushed ? Converted::Outcome::exact : Converted::Outcome::replaced;
    converted.text.assign(out, static_cast<std::size_t>(out_next - out));
    return converted;
}

bool one_cell(std::string_view text) {
    std::mbstate_t state{};
    wchar_t character = 0;
    const std::size_t length = std::mbrtowc(&character, text.data(), text.size(), &state);
    return length == text.size() && wcwidth(character) == 1;
}

}  // namespace kestrel::locale_edge
