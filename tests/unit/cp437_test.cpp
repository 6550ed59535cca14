// Code page 437 glyphs and their UTF-8 forms: the bytes of a saver line as a terminal shows them, and a
// message typed on a UTF-8 command line as the bytes the board stores.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kestrel::cp437 {
namespace {

struct GlyphCase {
    unsigned char byte;
    char32_t code_point;
};

TEST(Cp437Test, ByteShowsItsDosGlyph) {
    constexpr GlyphCase CASES[] = {
        {0x00, 0x0020}, {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x04, 0x2666}, {0x05, 0x2663},
        {0x06, 0x2660}, {0x07, 0x2022}, {0x08, 0x25D8}, {0x09, 0x25CB}, {0x0A, 0x25D9}, {0x0B, 0x2642},
        {0x0C, 0x2640}, {0x0D, 0x266A}, {0x0E, 0x266B}, {0x0F, 0x263C}, {0x10, 0x25BA}, {0x11, 0x25C4},
        {0x12, 0x2195}, {0x13, 0x203C}, {0x14, 0x00B6}, {0x15, 0x00A7}, {0x16, 0x25AC}, {0x17, 0x21A8},
        {0x18, 0x2191}, {0x19, 0x2193}, {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1C, 0x221F}, {0x1D, 0x2194},
        {0x1E, 0x25B2}, {0x1F, 0x25BC}, {0x20, 0x0020}, {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302},
        {0x80, 0x00C7}, {0xB0, 0x2591}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFF, 0x00A0},
    };
    for (const auto& c : CASES)
        EXPECT_EQ(to_unicode(c.byte), c.code_point) << "byte " << int{c.byte};
}

// The upper half as the system's own code page 437 converter gives it.
TEST(Cp437Test, UpperHalfAgreesWithSystemConverter) {
    // clang-format off
    constexpr std::array<std::string_view, 128> EXPECTED = {
        // 0x80
        "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
        // 0x90
        "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
        // 0xA0
        "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
        // 0xB0
        "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
        // 0xC0
        "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
        // 0xD0
        "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
        // 0xE0
        "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
        // 0xF0
        "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
    };
    // clang-format on
    for (unsigned i = 0; i < EXPECTED.size(); ++i) {
        EXPECT_EQ(glyph_utf8(static_cast<unsigned char>(0x80 + i)), EXPECTED[i]) << "byte " << 0x80 + i;
    }
}

// Byte 0 shows as a space, so its glyph comes back as the space byte; every other byte comes back as itself.
TEST(Cp437Test, EveryGlyphMapsBackToItsByte) {
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        const auto expected = static_cast<unsigned char>(byte == 0 ? 0x20 : byte);
        EXPECT_EQ(from_unicode(to_unicode(static_cast<unsigned char>(byte))), expected) << "byte " << byte;
    }
}

TEST(Cp437Test, AsciiControlCharactersMapToTheirByte) {
    for (char32_t code_point = 0; code_point < 0x20; ++code_point) {
        EXPECT_EQ(from_unicode(code_point), code_point) << "U+" << std::hex << unsigned{code_point};
    }
    EXPECT_EQ(from_unicode(0x7F), 0x7F);
    EXPECT_EQ(from_unicode(0x20), 0x20);
    EXPECT_EQ(from_unicode(0xA0), 0xFF);
}

TEST(Cp437Test, CharactersOutsideTheCodePageHaveNoByte) {
    for (const char32_t code_point : {0x0080, 0x00C0, 0x0100, 0x20AC, 0x263D, 0xFFFD, 0x1F600, 0x10FFFF}) {
        EXPECT_EQ(from_unicode(code_point), std::nullopt) << "U+" << std::hex << unsigned{code_point};
    }
}

// Below 0x80 a byte shows as its ASCII character, a control byte as its glyph, byte 0 as a space.
TEST(Cp437Test, LowBytesShowTheirGlyphs) {
    const struct {
        unsigned char byte;
        std::string_view glyph;
    } CASES[] = {{'A', "A"}, {0x00, " "}, {0x01, "☺"}, {0x1B, "←"}, {0x7F, "⌂"}};
    for (const auto& c : CASES)
        EXPECT_EQ(glyph_utf8(c.byte), c.glyph) << "byte " << unsigned{c.byte};
}

struct Utf8Case {
    std::string_view utf8;
    std::string_view bytes;
};

TEST(Cp437Test, Utf8MessageBecomesBoardBytes) {
    const Utf8Case CASES[] = {
        {"", ""},
        {"Call my board!", "Call my board!"},
        {"é", "\x82"},
        {"Çx░█ß", "\x80x\xB0\xDB\xE1"},
        {"\u00A0", "\xFF"},
        {"⌂", "\x7F"},
        {"€", "?"},
        {"😀", "?"},
        {"☺", "?"},
        {"←", "?"},
        {"\t", "?"},
        {"x\ny", "x?y"},
        {"\x80", "?"},                  // stray continuation byte
        {"x\x80\x80\x80y", "x?y"},      // a run of them
        {"\xC3", "?"},                  // truncated at the end
        {"\xE2\x82Z", "?Z"},            // truncated before ASCII
        {"\xC3\xC3\xA9", "?\x82"},      // truncated before a whole character
        {"\xC0\xAF", "?"},              // overlong, two bytes
        {"\xC1\xBF", "?"},              // overlong, two bytes
        {"\xE0\x80\xAF", "?"},          // overlong, three bytes
        {"\xF0\x80\x80\xAF", "?"},      // overlong, four bytes
        {"\xED\xA0\x80\x80", "?"},      // surrogate, then a stray byte: one run
        {"\xF4\x90\x80\x80\x80", "?"},  // beyond U+10FFFF, then a stray byte: one run
        {"\xF5\x80\x80\x80", "?"},      // lead byte beyond U+10FFFF
        {"\xFFx\xFE", "?x?"},           // bytes never used in UTF-8
        {"\xF4\x8F\xBF\xBF", "?"},      // U+10FFFF is well formed but has no byte
        {"\xEF\xBF\xBD", "?"},          // U+FFFD is well formed but has no byte
    };
    for (const auto& c : CASES)
        EXPECT_EQ(from_utf8(c.utf8, '?'), c.bytes) << "input \"" << c.utf8 << '"';
}

// The one UTF-8 decoder, with the cases of both its callers: the message (a malformed run taken whole, up to
// the next byte that can start a character) and the key decoder (a lead byte and the continuation bytes its
// form promises, handed over together).
TEST(Cp437Test, NextUtf8DecodesOneCharacterOrTakesAMalformedRunWhole) {
    struct Case {
        std::string_view utf8;
        std::optional<char32_t> code_point;
        std::size_t length;
    };
    const Case CASES[] = {
        {"A", U'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x96\x91", 0x2591, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},      // the last code point
        {"\xC0\xAF", std::nullopt, 2},          // overlong, as a key hands it over
        {"\xE0\x80\xAF", std::nullopt, 3},      // overlong, three bytes
        {"\xED\xA0\x80", std::nullopt, 3},      // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt, 4},  // beyond U+10FFFF
        {"\xF5\x80\x80\x80", std::nullopt, 4},  // a lead byte beyond U+10FFFF
        {"\x80\x80z", std::nullopt, 2},         // stray continuation bytes, up to the letter
        {"\xE2\x82Z", std::nullopt, 2},         // cut short by a letter
        {"\xC3\xC3\xA9", std::nullopt, 1},      // cut short by a character's lead byte
    };
    for (const Case& c : CASES) {
        const Utf8Character character = next_utf8(c.utf8, 0);
        EXPECT_EQ(character.code_point, c.code_point) << "input \"" << c.utf8 << '"';
        EXPECT_EQ(character.length, c.length) << "input \"" << c.utf8 << '"';
    }
}

TEST(Cp437Test, Utf8UsesTheGivenReplacement) {
    EXPECT_EQ(from_utf8("x€\xC3z", '_'), "x__z");
}

// The stand-in of a glyph for a terminal that lacks it: printable ASCII, one cell, ASCII itself unchanged.
TEST(Cp437Test, StandInsArePrintableAsciiLikeTheGlyph) {
    constexpr std::pair<unsigned char, char> CASES[] = {
        {0x00, ' '}, {'A', 'A'},  {'~', '~'},  {0x82, 'e'}, {0x9C, 'L'}, {0xB0, '#'},
        {0xB2, '#'}, {0xDB, '#'}, {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'}, {0xCD, '-'},
        {0xDA, '+'}, {0xCE, '+'}, {0xF8, 'o'}, {0xFF, ' '},
    };
    for (const auto& [byte, stand] : CASES)
        EXPECT_EQ(stand_in(byte), stand) << "byte " << int{byte};
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        const char stand = stand_in(static_cast<unsigned char>(byte));
        EXPECT_TRUE(stand >= ' ' && stand < '\x7f') << "byte " << byte;
        if (byte >= 0x20 && byte < 0x7F) {
            EXPECT_EQ(stand, static_cast<char>(byte));
        }
    }
}

}  // namespace
}  // namespace kestrel::cp437
