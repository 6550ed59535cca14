// What the POSIX locale edge offers the console core: the C library's answers on the locale's text, and its
// converter (iconv), and nothing else. The tables between the locale's encoding and code page 437 are the
// core's (console/encoding.h), built from these answers. It includes only this header and calls nothing of
// the core.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::locale_edge {

// The C library's character-type locale set to `locale` (as setlocale takes it, "" for the environment's; a
// locale the system lacks counts as "C"): its encoding's name, and whether each character is one byte.
struct Locale {
    std::string codeset;
    bool single_byte = true;
};
Locale use_locale(const char* locale);

// The C library's own locale "C" again.
void use_c_locale();

// A converter from one encoding to another; not open when the C library lacks one of them.
struct Converter {
    void* handle = nullptr;
    bool open = false;
};
Converter open_converter(const char* to, const char* from);
void close_converter(Converter converter);

// Text run through a converter from a fresh shift state.
struct Converted {
    enum class Outcome {
        exact,       // every byte converted, each character as itself
        replaced,    // converted, but some character as something else
        incomplete,  // the text ends inside a character
        invalid,     // bytes that form no character (or the converter is not open)
    };
    Outcome outcome = Outcome::invalid;
    std::string text;
};
Converted convert(Converter converter, std::string_view text);

// The text is one character, one cell wide, in the locale set now.
bool one_cell(std::string_view text);

}  // namespace kestrel::locale_edge
