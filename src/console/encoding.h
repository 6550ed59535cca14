// The encoding of the system's own text: the command line, path names and what the terminal shows. The
// board's bytes are code page 437; they are converted to and from this encoding at the edge of the dialogue,
// through the tables here, which the platform builds once from the system's own description of its text.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel::encoding {

enum class Kind {
    utf8,         // every code page 437 character has a form; typed text is read as UTF-8
    cp437,        // the DOS console's own: nothing to convert
    single_byte,  // one byte to a character (ISO 8859-1, the C locale's ASCII, …): the byte tables below
    multibyte,    // another encoding with several bytes to a character (GB18030, EUC-JP): each character
                  // through the C library's converter, next_character
};

// Each code page 437 byte as text of the system's encoding.
using Glyphs = std::array<std::string, 256>;

struct Conversion {
    Kind kind = Kind::utf8;
    // Each code page 437 byte as the terminal shows it: its own form where the encoding has one, otherwise
    // the byte's ASCII stand-in (cp437::stand_in), which `stand_in` marks. Byte 0 shows blank. Empty in DOS's
    // conversion, where the bytes are shown as they are.
    Glyphs shown;
    std::bitset<256> stand_in;
    // single_byte: for each byte from 0x80 on, its code page 437 byte (0 where code page 437 lacks its
    // character) and the character it stands for (0 where the encoding has none). ASCII is itself.
    std::array<unsigned char, 128> stored{};
    std::array<char32_t, 128> code_points{};
    // multibyte: the encoding's name, as the converter takes it.
    std::string codeset;
};

// A character of the system's text: its length in bytes, 0 while more bytes may finish it; its code point,
// none for bytes that form no character (one byte long then).
struct Character {
    std::size_t length = 1;
    std::optional<char32_t> code_point;
};

// multibyte: the character that `text` begins with, through the C library's converter.
Character next_character(const Conversion& conversion, std::string_view text);
// multibyte: a character in the encoding, through the C library's converter; empty where it lacks it.
std::string multibyte_form(const Conversion& conversion, char32_t character);

// Read once from the system (the locale on POSIX), then kept.
const Conversion& system_conversion();

// The conversion's kind. Where the platform has one kind only, that constant, so that code for the kinds the
// platform never has is left out of its build.
Kind kind_of(const Conversion& conversion);

// The conversions that need nothing of the system: UTF-8 through the program's own glyph table, and code
// page 437 unchanged. `kind` is utf8 or cp437.
Conversion own_conversion(Kind kind);

}  // namespace kestrel::encoding
