// Code page 437, the character set of the DOS text screen, and its link to Unicode in both directions.
// Every byte has a glyph, the control range included (0x01 is a smiling face, 0x1B a left arrow).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel::cp437 {

// The glyph of a byte. Byte 0 and byte 255 show blank.
char32_t to_unicode(unsigned char byte);

// The byte whose glyph is `code_point`, if code page 437 has one. The graphic forms of the control range
// (U+263A for 0x01 …) and the ASCII control characters themselves both map to their byte.
std::optional<unsigned char> from_unicode(char32_t code_point);

// A printable ASCII character that looks like the byte's glyph, for a terminal that lacks the glyph: é as e,
// £ as L, box drawing as + - |, shading as #. ASCII stands for itself; byte 0 is a blank.
char stand_in(unsigned char byte);

// The glyph of a byte as UTF-8.
std::string glyph_utf8(unsigned char byte);

// Any character as UTF-8.
std::string utf8_of(char32_t code_point);

// One character of UTF-8 text at `pos`: its code point, or none for a malformed run (taken whole, up to the
// next byte that can start a character), and how many bytes it takes.
struct Utf8Character {
    std::optional<char32_t> code_point;
    std::size_t length;
};
Utf8Character next_utf8(std::string_view text, std::size_t pos);

// UTF-8 text as code page 437 bytes; a character that code page 437 lacks, a byte below 32 and a malformed
// sequence each become `replacement`.
std::string from_utf8(std::string_view text, char replacement);

}  // namespace kestrel::cp437
