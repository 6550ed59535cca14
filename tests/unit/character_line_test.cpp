// The directory prompt's line of the system's characters: the cell each character shows in, the keys that
// type one, the line edited by characters, and the system's text read as characters and written back whole.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/character_line.h"
#include "console/cp437.h"
#include "console/encoding.h"
#include "console/system_characters.h"
#include "converts_multibyte.h"

#include "line_test.h"

namespace kestrel::character_line {
namespace {

using keys::Key;
using line_test::operator+;
using line_test::row_text;
using line_test::scan;

// Runs tables of cases through two layers: the line edited by characters, and the conversion
// between the system's bytes and those characters. Text becomes keys, the keys are applied one
// after another to a line on a fresh screen, and then the line, its editing point, the cells and
// the cursor must agree. The conversion cases go from bytes to characters and, where that
// succeeds, back to the same bytes. The two layers share no state here; what joins them is the
// UTF-32 string, which the first edits and the second makes.
std::vector<Key> typed(const std::u32string& text) {
    std::vector<Key> keys;
    for (const char32_t character : text) {
        // Having a code page 437 byte is not enough to be an ordinary key. The glyph ☺ has byte
        // 0x01, but as an ordinary key that byte is a control key, so ☺ goes as an unmapped key
        // with its character. U'\b' is itself below 0x20 and stays the ordinary key 8.
        const auto byte = cp437::from_unicode(character);
        // Control keys are their bytes, as a terminal sends them.
        const bool ordinary = byte && (*byte >= 0x20 || character < 0x20);
        keys.push_back(ordinary ? keys::ordinary(*byte) : keys::unmapped(character));
    }
    return keys;
}

// The cell is the character's own code page 437 byte if there is one, else the plain letter or
// digit it comes down to, else '?'. So é keeps its accent as 0x82, while ą, which the code page
// lacks, shows as 'a'.
TEST(CharacterLine, EachCharacterShowsInOneCell) {
    struct Case {
        char32_t character;
        unsigned char cell;
    };
    const Case cases[] = {
        {U'a', 'a'},  {U'/', '/'},  {U'é', 0x82},  // code page 437's own glyphs
        {U'⌂', 0x7F}, {U'☺', 0x01},                // the house, and a glyph of the control range
        {U'ø', 'o'},  {U'Ø', 'O'},  {U'Ł', 'L'},  {U'ł', 'l'},
        {U'ı', 'i'},                                            // letters without a decomposition
        {U'ą', 'a'},  {U'Ž', 'Z'},  {U'ǅ', 'D'},  {U'ấ', 'a'},  // decomposed to their letter
        {U'Ａ', 'A'}, {U'①', '1'},                              // compatibility forms
        {U'€', '?'},  {U'Ж', '?'},  {U'日', '?'}, {U'😀', '?'},  // nothing like them
    };
    // The cast makes a failure name the character by its code point as a number.
    for (const Case& c : cases)
        EXPECT_EQ(cell_of(c.character), c.cell) << static_cast<unsigned>(c.character);
}

// How a key carries its character decides the result: ☺ is typed by an unmapped key, though its
// code page byte 0x01 as an ordinary key would type nothing. Byte 0x7F is no control key here but
// the house. Controls from 0x80 up type nothing even when an unmapped key brings them.
TEST(CharacterLine, KeysTypeTheirCharacters) {
    struct Case {
        const char* name;
        Key key;
        std::optional<char32_t> character;
    };
    const Case cases[] = {
        {"a letter", keys::ordinary('a'), U'a'},
        {"a code page 437 byte", keys::ordinary(0x82), U'é'},
        {"the house", keys::ordinary(0x7F), U'⌂'},
        {"a character code page 437 lacks", keys::unmapped(U'Ł'), U'Ł'},
        {"one beyond the basic plane", keys::unmapped(U'😀'), U'😀'},
        {"a glyph of the control range", keys::unmapped(U'☺'), U'☺'},
        {"an unmapped key without its character", keys::extended(keys::SCAN_UNMAPPED), std::nullopt},
        {"a C1 control", keys::unmapped(0x85), std::nullopt},
        {"a control key", keys::ordinary(keys::ENTER), std::nullopt},
        {"an extended key", keys::extended(keys::SCAN_LEFT), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(character_of(c.key), c.character) << c.name;
}

// Points count characters, not bytes or cells of some wider form. After "Łø" the point is 2, and a
// tab fills six spaces to reach 8. Ctrl-Left from the end of "Łódź Kraków", point 11, stops at 5,
// where the second word starts.
TEST(CharacterLine, EditsByCharacters) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::u32string line;
        std::size_t point;
        // Code page 437 bytes as the row holds them, without the blanks at its end: ó is 0xA2, and
        // ź, which has no byte there, is a plain 'z'.
        std::string shown;
    };
    const Case cases[] = {
        {"typing", typed(U"Bøard€"), U"Bøard€", 6, "Board?"},
        {"left over characters, then overwrite", typed(U"Łukasz") + scan(keys::SCAN_HOME) + typed(U"ż"),
         U"żukasz", 1, "zukasz"},
        {"insert", typed(U"ø€") + scan(keys::SCAN_LEFT) + scan(keys::SCAN_INSERT) + typed(U"Ł"), U"øŁ€", 2,
         "oL?"},
        {"backspace takes one character", typed(U"a€😀") + typed(U"\b"), U"a€", 2, "a?"},
        {"del takes one character", typed(U"Łø") + scan(keys::SCAN_HOME) + scan(keys::SCAN_DELETE), U"ø", 0,
         "o"},
        {"tab to the next multiple of 8 characters", typed(U"Łø\t"), U"Łø      ", 8, "Lo"},
        {"ctrl-left by word", typed(U"Łódź Kraków") + scan(keys::SCAN_CTRL_LEFT), U"Łódź Kraków", 5,
         "L\xA2"
         "dz Krak\xA2w"},
        {"ctrl-right by word", typed(U"Łódź Kraków") + scan(keys::SCAN_HOME) + scan(keys::SCAN_CTRL_RIGHT),
         U"Łódź Kraków", 5,
         "L\xA2"
         "dz Krak\xA2w"},
        {"ctrl-end", typed(U"Bøard€") + scan(keys::SCAN_LEFT) + scan(keys::SCAN_CTRL_END), U"Bøard", 5,
         "Board"},
        {"control keys type nothing", typed(U"a") + std::vector<Key>{keys::unmapped(0x85), keys::ordinary(1)},
         U"a", 1, "a"},
    };
    for (const Case& c : cases) {
        // A new screen puts the line's start at row 1, column 1, which is why the cursor's column
        // below must be the point plus one.
        screen::Screen s = screen::make_screen(25, 80);
        Edit edit = begin(s);
        for (const Key& key : c.keys)
            line_editing::apply_key(edit, s, key);
        EXPECT_TRUE(edit.line == c.line) << c.name;
        EXPECT_EQ(edit.point, c.point) << c.name;
        EXPECT_EQ(row_text(s, 1), c.shown) << c.name;
        EXPECT_EQ(s.col, static_cast<int>(c.point) + 1) << c.name;  // the cursor at the editing point
    }
}

// The limit counts characters: 255 euro signs fit, though they would take 765 bytes in UTF-8.
TEST(CharacterLine, TheLineHoldsAtMost255Characters) {
    screen::Screen s = screen::make_screen(25, 80);
    Edit edit = begin(s);
    for (std::size_t i = 0; i < line_editing::LINE_LIMIT; ++i)
        EXPECT_EQ(line_editing::apply_key(edit, s, keys::unmapped(U'€')), line_editing::Outcome::editing);
    // A full line refuses a character from either form of key, and the refused keys leave its
    // length as it was.
    EXPECT_EQ(line_editing::apply_key(edit, s, keys::unmapped(U'€')), line_editing::Outcome::refused);
    EXPECT_EQ(line_editing::apply_key(edit, s, keys::ordinary('a')), line_editing::Outcome::refused);
    EXPECT_EQ(edit.line.size(), line_editing::LINE_LIMIT);
    // Replacing is measured by the new text alone, so 255 characters are accepted even though the
    // line is already full.
    EXPECT_FALSE(line_editing::replace_line(edit, s, std::u32string(256, U'ø')));
    EXPECT_TRUE(line_editing::replace_line(edit, s, std::u32string(255, U'ø')));
}

}  // namespace
}  // namespace kestrel::character_line

namespace kestrel::system_characters {
namespace {

using encoding::Conversion;
using encoding::Kind;

// ISO 8859-2, as far as these cases need it: Ł at 0xA3, ł at 0xB3; 0xA0 no-break space.
Conversion latin2() {
    // The table covers only the upper half of the byte range, so byte 0xA3 sits at index 0x23.
    // Entries not set here count as bytes the encoding lacks, which the case with 0xA4 relies on.
    Conversion conversion;
    conversion.kind = Kind::single_byte;
    conversion.code_points[0xA3 - 0x80] = U'Ł';
    conversion.code_points[0xB3 - 0x80] = U'ł';
    conversion.code_points[0xF3 - 0x80] = U'ó';
    return conversion;
}

struct Case {
    const char* name;
    Conversion conversion;
    std::string text;                          // the system's text
    std::optional<std::u32string> characters;  // as the line holds it, none where no line could
};

// Text that converts must come back byte for byte. One bad byte refuses the whole text: "a\xff"
// gives no characters at all, not just the 'a'.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_TRUE(from_system(c.conversion, c.text) == c.characters) << c.name;
        if (c.characters) {
            EXPECT_EQ(to_system(c.conversion, *c.characters), c.text) << c.name;
        }
    }
}

TEST(SystemCharacters, NamesAsCharactersAndBackWhole) {
    check({
        {"UTF-8", encoding::own_conversion(Kind::utf8), "/home/Łukasz/Bøard€", U"/home/Łukasz/Bøard€"},
        {"UTF-8 beyond the basic plane", encoding::own_conversion(Kind::utf8), "😀", U"😀"},
        {"UTF-8: bytes that form no character", encoding::own_conversion(Kind::utf8), "a\xff", std::nullopt},
        {"UTF-8: a control character", encoding::own_conversion(Kind::utf8), "a\x01", std::nullopt},
        {"UTF-8: a C1 control", encoding::own_conversion(Kind::utf8), "a\xc2\x85", std::nullopt},
        {"one byte a character", latin2(), "/home/\xa3ukasz/W\xb3odzimierz", U"/home/Łukasz/Włodzimierz"},
        {"one byte a character: a byte the encoding lacks", latin2(), "\xa4", std::nullopt},
    });
}

#ifndef _WIN32
// The conversion names its codeset and has no table of its own, so the case depends on the C
// library and is skipped where that has no such converter. Ł and ø take four bytes each and € two,
// so the characters must be found at uneven lengths; a lone lead byte 0x81 at the end refuses the
// text.
TEST(SystemCharacters, MultibyteThroughTheConverter) {
    if (!converts_multibyte()) GTEST_SKIP() << "the C library here has no GB18030 converter";
    Conversion gb18030;
    gb18030.kind = Kind::multibyte;
    gb18030.codeset = "GB18030";
    check({
        {"GB18030: Ł ø €", gb18030, "\x81\x30\x91\x39/\x81\x30\x8b\x33\xa2\xe3", U"Ł/ø€"},
        {"GB18030: cut off", gb18030, "a\x81", std::nullopt},
    });
}
#endif

}  // namespace
}  // namespace kestrel::system_characters
