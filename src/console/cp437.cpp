// Code page 437 and Unicode: the glyph table of the DOS text screen, its reverse, and the UTF-8 forms used to
// show board texts on a terminal and to take a message typed on the command line.
#include "console/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace kestrel::cp437 {
namespace {

// The glyph of every byte as the DOS screen draws it. Byte 0 draws nothing, so it is a space here.
// clang-format off
constexpr std::array<char32_t, 256> GLYPHS = {
    // 0x00
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    // 0x10
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    // 0x40
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    // 0x50
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    // 0x60
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    // 0x70
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 0x90
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // 0xA0
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // 0xF0
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// For a terminal whose encoding lacks a glyph: a printable ASCII character like it, one cell wide as the
// glyph is, so the rows keep their columns. Letters lose their accents, box drawing becomes + - |, shading
// and blocks #; byte 0 shows blank.
constexpr std::string_view STAND_INS =
    // 0x00 to 0x1F: the graphic forms of the control range
    " oo****.#o#*****"
    "><|!PS-|^v><L-^v"
    // 0x20 to 0x7F: ASCII itself, and the house
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    // 0x80 to 0xAF: accented letters, currency, punctuation
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    // 0xB0 to 0xDF: shading, box drawing, blocks
    "###|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    // 0xE0 to 0xFF: Greek letters and mathematics
    "aBGpSsutFOOd8fen"
    "=+><||/~o..vn2# ";
static_assert(STAND_INS.size() == 256);

using ReverseEntry = std::pair<char32_t, unsigned char>;
constexpr std::size_t NON_ASCII_GLYPH_COUNT =
    std::ranges::count_if(GLYPHS, [](char32_t glyph) { return glyph >= 0x80; });
using ReverseIndex = std::array<ReverseEntry, NON_ASCII_GLYPH_COUNT>;

const ReverseIndex& non_ascii_glyph_index();

struct Decoded {
    std::optional<char32_t> code_point;  // empty for a malformed sequence
    std::size_t length;
};
Decoded decode_utf8(std::string_view text, std::size_t pos);
bool can_start_character(unsigned char byte);

}  // namespace

char32_t to_unicode(unsigned char byte) {
    return GLYPHS[byte];
}

std::optional<unsigned char> from_unicode(char32_t code_point) {
    // ASCII maps to itself: printable characters are their own glyphs, and the control characters are the
    // bytes that the control-range glyphs stand for.
    if (code_point < 0x80) return static_cast<unsigned char>(code_point);
    const auto& index = non_ascii_glyph_index();
    const auto found = std::ranges::lower_bound(index, code_point, {}, &ReverseEntry::first);
    if (found == index.end() || found->first != code_point) return std::nullopt;
    return found->second;
}

char stand_in(unsigned char byte) {
    return STAND_INS[byte];
}

std::string glyph_utf8(unsigned char byte) {
    return utf8_of(to_unicode(byte));
}

std::string utf8_of(char32_t code_point) {
    std::string utf8;
    if (code_point < 0x80) {
        utf8 += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        utf8 += static_cast<char>(0xC0 | (code_point >> 6));
        utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (code_point >> 12));
        utf8 += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (code_point >> 18));
        utf8 += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return utf8;
}

Utf8Character next_utf8(std::string_view text, std::size_t pos) {
    const Decoded decoded = decode_utf8(text, pos);
    std::size_t end = pos + decoded.length;
    if (!decoded.code_point) {
        while (end < text.size() && !can_start_character(static_cast<unsigned char>(text[end])))
            ++end;
    }
    return {decoded.code_point, end - pos};
}

std::string from_utf8(std::string_view text, char replacement) {
    std::string bytes;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Character character = next_utf8(text, pos);
        pos += character.length;
        const auto byte = character.code_point ? from_unicode(*character.code_point) : std::nullopt;
        // A glyph of the control range would come back as a control byte, which moves the cursor instead of
        // showing on the board's screen.
        bytes += (byte && *byte >= 0x20) ? static_cast<char>(*byte) : replacement;
    }
    return bytes;
}

namespace {

// Code point -> byte for every glyph outside ASCII: the control-range glyphs, 0x7F and the upper half.
const ReverseIndex& non_ascii_glyph_index() {
    static const ReverseIndex index = [] {
        ReverseIndex entries{};
        std::size_t next = 0;
        for (unsigned byte = 0; byte <= 0xFF; ++byte) {
            if (GLYPHS[byte] >= 0x80) entries[next++] = {GLYPHS[byte], static_cast<unsigned char>(byte)};
        }
        std::ranges::sort(entries);
        return entries;
    }();
    return index;
}

// One character starting at `pos`. The allowed range of the second byte rules out overlong forms,
// surrogates and code points beyond U+10FFFF.
Decoded decode_utf8(std::string_view text, std::size_t pos) {
    const auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte_at(pos);
    if (lead < 0x80) return {lead, 1};

    std::size_t continuations = 0;
    unsigned char second_min = 0x80;
    unsigned char second_max = 0xBF;
    char32_t code_point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        code_point = lead & 0x0F;
        if (lead == 0xE0) second_min = 0xA0;
        if (lead == 0xED) second_max = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        code_point = lead & 0x07;
        if (lead == 0xF0) second_min = 0x90;
        if (lead == 0xF4) second_max = 0x8F;
    } else {
        return {std::nullopt, 1};
    }

    for (std::size_t i = 1; i <= continuations; ++i) {
        if (pos + i >= text.size()) return {std::nullopt, i};
        const unsigned char next = byte_at(pos + i);
        const unsigned char min = (i == 1) ? second_min : 0x80;
        const unsigned char max = (i == 1) ? second_max : 0xBF;
        if (next < min || next > max) return {std::nullopt, i};
        code_point = (code_point << 6) | (next & 0x3F);
    }
    return {code_point, continuations + 1};
}

bool can_start_character(unsigned char byte) {
    return byte < 0x80 || (byte >= 0xC2 && byte <= 0xF4);
}

}  // namespace
}  // namespace kestrel::cp437
