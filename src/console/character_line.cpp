// The line of the system's characters: which keys type one, and the cell each shows in.
#include "console/character_line.h"

#include <algorithm>
#include <cstdint>

#include "console/cp437.h"
#include "console/like_letters_table.h"

namespace kestrel::character_line {

// Turns keys into code points and code points into screen cells for the typed line, and holds that
// line between calls: resuming after Tab goes on with `edited`, while `kept` is set once the line
// is done.
Edit edited;
Kept kept;

namespace {

constexpr unsigned char UNLIKE = '?';

bool is_control(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

// The ASCII letter or digit that the table gives `character`, if any.
std::optional<char> like_letter(char32_t character) {
    const std::uint32_t key = static_cast<std::uint32_t>(character) << 8;
    const auto* const end = std::end(like_letters::TABLE);
    // Entries hold the code point above an ASCII byte and must be sorted ascending: U+0101
    // searches for 0x10100, so an entry 0x10161 would be found and give "a".
    const auto* const found = std::lower_bound(std::begin(like_letters::TABLE), end, key);
    if (found == end || (*found >> 8) != character) return std::nullopt;
    return static_cast<char>(*found & 0xFF);
}

}  // namespace

std::optional<char32_t> character_of(const keys::Key& key) {
    const auto first = static_cast<unsigned char>(key[0]);
    if (first >= 0x20) return cp437::to_unicode(first);
    // The size test guarantees a byte at offset 2, which next_utf8 reads unchecked.
    if (first != 0 || key.size() <= 2 || static_cast<unsigned char>(key[1]) != keys::SCAN_UNMAPPED)
        return std::nullopt;
    const cp437::Utf8Character character = cp437::next_utf8(key, 2);
    if (!character.code_point || is_control(*character.code_point)) return std::nullopt;
    return character.code_point;
}

unsigned char cell_of(char32_t character) {
    // The exact glyph goes first, so é keeps its byte 0x82 instead of becoming a plain letter.
    if (const auto byte = cp437::from_unicode(character)) return *byte;
    return static_cast<unsigned char>(like_letter(character).value_or(UNLIKE));
}

}  // namespace kestrel::character_line

namespace kestrel::line_editing {

unsigned char cell_of(char32_t character) {
    return character_line::cell_of(character);
}

// The line typed so far has no say: each key is judged alone.
std::optional<char32_t> typed_unit(const std::u32string&, const keys::Key& key) {
    return character_line::character_of(key);
}

}  // namespace kestrel::line_editing
