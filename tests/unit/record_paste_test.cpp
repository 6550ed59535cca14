// The records read together from the Windows console, one row per batch: two or more characters are a
// paste, whose characters are pasted keys and whose control characters are dropped; anything less acts as
// typed.
#include "console/record_paste.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "key_text.h"

namespace kestrel::record_paste {
namespace {

using key_records::KeyRecord;
using keys::Key;

// Windows' virtual-key codes for Enter and Shift, as plain numbers, since no Windows header is
// included here.
constexpr std::uint16_t VK_RETURN = 0x0D, VK_SHIFT = 0x10;

// A unit of 0 means a key without a character, told apart by vk alone. One record with a repeat of
// 3 stands for three presses.
KeyRecord down(char16_t unit, std::uint16_t vk = 0, std::uint16_t repeat = 1) {
    return {.key_down = true, .repeat_count = repeat, .virtual_key = vk, .unit = unit};
}
KeyRecord up(char16_t unit, std::uint16_t vk = 0) {
    return {.key_down = false, .virtual_key = vk, .unit = unit};
}
// A character pressed and let go, as a paste delivers each.
std::vector<KeyRecord> typed(std::u16string_view text) {
    // Each unit gives two records, so "ab" makes four records but two characters.
    std::vector<KeyRecord> records;
    for (const char16_t unit : text) {
        // Enter alone gets a virtual key; the other characters carry 0, so they have to be
        // recognised by their unit.
        const std::uint16_t vk = unit == u'\r' ? VK_RETURN : 0;
        records.push_back(down(unit, vk));
        records.push_back(up(unit, vk));
    }
    return records;
}
// Keeps the order, first before second; first is a copy and can be extended in place.
std::vector<KeyRecord> joined(std::vector<KeyRecord> first, const std::vector<KeyRecord>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

using key_text::ord;
using key_text::shown;

// The byte is in code page 437, so é is expected as 0x82. The pasted mark is what tells this key
// from ord of the same byte.
Key pasted(unsigned char byte) {
    return keys::pasted(keys::ordinary(byte));
}

struct Row {
    std::string_view what;
    std::vector<KeyRecord> records;
    std::vector<Key> keys;
};

// Control characters do not count towards the two: "y" with Enter is one character, so both keys
// act, while Enter before "ab" is dropped. Records are counted, not repeats: one record of "a"
// repeated three times stays typed, but within a paste a repeat of 2 gives two pasted keys. An
// extended key keeps its action and is not marked as pasted.
TEST(RecordPasteTest, RecordsReadTogether) {
    const Key up_key = keys::extended(keys::SCAN_UP);
    const std::vector<Row> rows = {
        {"nothing", {}, {}},
        {"one key alone acts", typed(u"y"), {ord('y')}},
        {"Enter alone acts", typed(u"\r"), {ord(keys::ENTER)}},
        {"a key and Enter: one character, so typed", typed(u"y\r"), {ord('y'), ord(keys::ENTER)}},
        {"Enter, then y typed ahead: typed", typed(u"\ry"), {ord(keys::ENTER), ord('y')}},
        {"two characters are a paste", typed(u"ab"), {pasted('a'), pasted('b')}},
        {"text, Enter, y: the line end dropped, nothing answers",
         typed(u"text\ry"),
         {pasted('t'), pasted('e'), pasted('x'), pasted('t'), pasted('y')}},
        {"a pasted line end first", typed(u"\rab"), {pasted('a'), pasted('b')}},
        {"every control character dropped", typed(u"a\t\x1b\x03\x08\x1a\n\rb"), {pasted('a'), pasted('b')}},
        {"characters of code page 437", typed(u"é░"), {pasted(0x82), pasted(0xB0)}},
        {"a character it lacks is pasted with its character",
         typed(u"a€"),
         {pasted('a'), keys::pasted(keys::unmapped(U'€'))}},
        {"a name that code page 437 cannot spell",
         typed(u"Łø"),
         {keys::pasted(keys::unmapped(U'Ł')), keys::pasted(keys::unmapped(U'ø'))}},
        {"Shift's own records are no characters",
         {down(0, VK_SHIFT), down(u'A'), up(u'A'), up(0, VK_SHIFT)},
         {ord('A')}},
        {"Shift's records around two capitals",
         {down(0, VK_SHIFT), down(u'A'), down(u'B'), up(0, VK_SHIFT)},
         {pasted('A'), pasted('B')}},
        {"one record repeated is one character: typed", {down(u'a', 0, 3)}, {ord('a'), ord('a'), ord('a')}},
        {"a repeated character in a paste",
         {down(u'a', 0, 2), down(u'b')},
         {pasted('a'), pasted('a'), pasted('b')}},
        {"an extended key among typed keys acts",
         joined(typed(u"ab"), {down(0, key_records::virtual_key::UP)}),
         {pasted('a'), pasted('b'), up_key}},
        {"an extended key alone", {down(0, key_records::virtual_key::UP)}, {up_key}},
        {"keys let go only", {up(u'a'), up(u'b')}, {}},
    };
    for (const Row& row : rows) {
        // A new mapping for each row, so that no row depends on state left by the one before it.
        key_records::Mapping mapping;
        EXPECT_EQ(shown(keys_of(mapping, row.records)), shown(row.keys)) << row.what;
    }
}

// The mapping's state carries from one batch to the next: a surrogate pair split over two reads.
TEST(RecordPasteTest, MappingCarriesOverBatches) {
    // The high half yields no key and waits in mapping; 0xD83D and 0xDE00 then combine to U+1F600,
    // a single character and so not a paste. The "z" afterwards shows that nothing of the pair is
    // left over.
    key_records::Mapping mapping;
    const std::vector<KeyRecord> high = {down(0xD83D)}, low = {down(0xDE00)};
    EXPECT_EQ(shown(keys_of(mapping, high)), "");
    EXPECT_EQ(shown(keys_of(mapping, low)), shown({keys::unmapped(U'😀')}));
    EXPECT_EQ(shown(keys_of(mapping, typed(u"z"))), shown({ord('z')}));
}

}  // namespace
}  // namespace kestrel::record_paste
