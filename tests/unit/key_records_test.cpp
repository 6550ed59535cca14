// The Windows console's key records to PC keys, one row per record: the extended keys in their four forms,
// characters through code page 437, the keys that give none, surrogate pairs and Alt on the numeric pad.
#include "console/key_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "key_text.h"

namespace kestrel::key_records {
namespace {

using keys::Key;

// The rows join these bits with | into one control_state. Left and right Ctrl are separate bits,
// and so are left and right Alt, so a mapping that tests just one side fails the rows for the
// right-hand keys.
constexpr std::uint32_t SHIFT = control_key::SHIFT;
constexpr std::uint32_t CTRL = control_key::LEFT_CTRL;
constexpr std::uint32_t RIGHT_CTRL = control_key::RIGHT_CTRL;
constexpr std::uint32_t ALT = control_key::LEFT_ALT;
constexpr std::uint32_t RIGHT_ALT = control_key::RIGHT_ALT;

using key_text::ext;
using key_text::ord;

// A unit of 0 stands for a key that brings no character, as the arrows do. The rows for é and € do
// the opposite and pass a virtual key of 0, so that the character alone has to decide the key.
KeyRecord down(std::uint16_t vk, char16_t unit = 0, std::uint32_t state = 0) {
    return {.key_down = true, .virtual_key = vk, .unit = unit, .control_state = state};
}
// In these tables a release gives a key in one case: Alt let go with a composed character in unit.
// Every other release must give nothing, or a single stroke would count twice.
KeyRecord up(std::uint16_t vk, char16_t unit = 0, std::uint32_t state = 0) {
    return {.key_down = false, .virtual_key = vk, .unit = unit, .control_state = state};
}

// Each key as its bytes; "-" for no key.
std::string shown(const std::optional<Key>& key) {
    // A key that is present becomes a list of one and shows in brackets, as [0,72], so "-" cannot
    // be mistaken for a key.
    return key ? key_text::shown({*key}) : "-";
}

struct Row {
    std::string_view what;
    KeyRecord record;
    // Empty where the record must give no key at all. That differs from SCAN_UNMAPPED, which is a
    // key and tells that a character came but was refused.
    std::optional<Key> key;
};

TEST(KeyRecordsTest, OneRecordEach) {
    constexpr std::uint16_t VK_A = 'A', VK_Y = 'Y', VK_RETURN = 0x0D, VK_BACK = 0x08, VK_SHIFT = 0x10;
    // F1 to F10 run in step in both numberings, so Ctrl-F5 is F1 + 4 as a virtual key and
    // SCAN_CTRL_F1 + 4 as a scan number. F11 and F12 need constants of their own, because their
    // scan numbers do not follow F10's. Alt with a letter gives nothing, yet Ctrl and Alt together
    // type, since AltGr reports itself as both.
    const std::vector<Row> rows = {
        {"Up", down(virtual_key::UP), ext(keys::SCAN_UP)},
        {"Down", down(virtual_key::DOWN), ext(keys::SCAN_DOWN)},
        {"Left", down(virtual_key::LEFT), ext(keys::SCAN_LEFT)},
        {"Right", down(virtual_key::RIGHT), ext(keys::SCAN_RIGHT)},
        {"Home", down(virtual_key::HOME), ext(keys::SCAN_HOME)},
        {"End", down(virtual_key::END), ext(keys::SCAN_END)},
        {"PgUp", down(virtual_key::PAGE_UP), ext(keys::SCAN_PAGE_UP)},
        {"PgDn", down(virtual_key::PAGE_DOWN), ext(keys::SCAN_PAGE_DOWN)},
        {"Ins", down(virtual_key::INSERT), ext(keys::SCAN_INSERT)},
        {"Del", down(virtual_key::DEL), ext(keys::SCAN_DELETE)},
        {"Del with a character, as some consoles give it", down(virtual_key::DEL, 0x7F),
         ext(keys::SCAN_DELETE)},
        {"Ctrl-Left", down(virtual_key::LEFT, 0, CTRL), ext(keys::SCAN_CTRL_LEFT)},
        {"Ctrl-Right with the right Ctrl", down(virtual_key::RIGHT, 0, RIGHT_CTRL),
         ext(keys::SCAN_CTRL_RIGHT)},
        {"Ctrl-End", down(virtual_key::END, 0, CTRL), ext(keys::SCAN_CTRL_END)},
        {"Ctrl-Home", down(virtual_key::HOME, 0, CTRL), ext(keys::SCAN_CTRL_HOME)},
        {"Ctrl-Up", down(virtual_key::UP, 0, CTRL), ext(keys::SCAN_CTRL_UP)},
        {"Ctrl-PgUp", down(virtual_key::PAGE_UP, 0, CTRL), ext(keys::SCAN_CTRL_PAGE_UP)},
        {"Ctrl-Ins", down(virtual_key::INSERT, 0, CTRL), ext(keys::SCAN_CTRL_INSERT)},
        {"Ctrl-Del", down(virtual_key::DEL, 0, CTRL), ext(keys::SCAN_CTRL_DELETE)},
        {"Shift-Left: the plain key", down(virtual_key::LEFT, 0, SHIFT), ext(keys::SCAN_LEFT)},
        {"Alt-Home: the plain key", down(virtual_key::HOME, 0, ALT), ext(keys::SCAN_HOME)},
        {"Ctrl-Shift-Left: Ctrl", down(virtual_key::LEFT, 0, CTRL | SHIFT), ext(keys::SCAN_CTRL_LEFT)},
        {"F1", down(virtual_key::F1), ext(keys::SCAN_F1)},
        {"F10", down(virtual_key::F10), ext(keys::SCAN_F10)},
        {"F11", down(virtual_key::F11), ext(keys::SCAN_F11)},
        {"F12", down(virtual_key::F12), ext(keys::SCAN_F12)},
        {"Shift-F1", down(virtual_key::F1, 0, SHIFT), ext(keys::SCAN_SHIFT_F1)},
        {"Ctrl-F5", down(virtual_key::F1 + 4, 0, CTRL), ext(keys::SCAN_CTRL_F1 + 4)},
        {"Alt-F10", down(virtual_key::F10, 0, ALT), ext(keys::SCAN_ALT_F1 + 9)},
        {"Alt before Ctrl before Shift", down(virtual_key::F1, 0, ALT | CTRL | SHIFT),
         ext(keys::SCAN_ALT_F1)},
        {"Ctrl before Shift", down(virtual_key::F12, 0, CTRL | SHIFT), ext(keys::SCAN_CTRL_F12)},
        {"Shift-F11", down(virtual_key::F11, 0, SHIFT), ext(keys::SCAN_SHIFT_F11)},
        {"Alt-F12 with the right Alt", down(virtual_key::F12, 0, RIGHT_ALT), ext(keys::SCAN_ALT_F12)},
        {"Shift-Tab", down(virtual_key::TAB, u'\t', SHIFT), ext(keys::SCAN_SHIFT_TAB)},
        {"Tab", down(virtual_key::TAB, u'\t'), ord(keys::TAB)},
        {"Esc with its character", down(virtual_key::ESCAPE, 0x1B), ord(keys::ESC)},
        {"Esc without a character", down(virtual_key::ESCAPE), ord(keys::ESC)},
        {"a", down(VK_A, u'a'), ord('a')},
        {"Shift-A", down(VK_A, u'A', SHIFT), ord('A')},
        {"Enter", down(VK_RETURN, u'\r'), ord(keys::ENTER)},
        {"Backspace", down(VK_BACK, 0x08), ord(keys::BACKSPACE)},
        {"Ctrl-Backspace gives 127: Backspace", down(VK_BACK, 0x7F, CTRL), ord(keys::BACKSPACE)},
        {"Ctrl-C", down('C', 0x03, CTRL), ord(keys::CTRL_C)},
        {"Ctrl-A", down(VK_A, 0x01, CTRL), ord(1)},
        {"é", down(0, u'é'), ord(0x82)},
        {"░", down(0, u'░'), ord(0xB0)},
        {"⌂ is byte 127, not Backspace", down(0, u'⌂'), ord(127)},
        {"€ has no byte: it carries the character", down(0, u'€'), keys::unmapped(U'€')},
        {"☺ would be Ctrl-A", down(0, u'☺'), keys::unmapped(U'☺')},
        {"a low half alone is no character", down(0, 0xDE00), ext(keys::SCAN_UNMAPPED)},
        {"Alt-y is no key", down(VK_Y, u'y', ALT), std::nullopt},
        {"AltGr (Ctrl and Alt) types", down(0, u'@', RIGHT_ALT | CTRL), ord('@')},
        {"Shift alone", down(VK_SHIFT, 0, SHIFT), std::nullopt},
        {"a key let go", up(VK_A, u'a'), std::nullopt},
        {"Up let go", up(virtual_key::UP), std::nullopt},
        {"Alt let go, nothing composed", up(virtual_key::ALT), std::nullopt},
        {"Alt let go after Alt 1 3 0 on the pad: é", up(virtual_key::ALT, u'é', ALT), ord(0x82)},
        {"Alt let go after Alt 6 5: A", up(virtual_key::ALT, u'A', RIGHT_ALT), ord('A')},
    };
    for (const Row& row : rows) {
        // pc_key keeps state in the Mapping between records, so each row gets a new one and cannot
        // be changed by the row before it.
        Mapping mapping;
        EXPECT_EQ(shown(pc_key(mapping, row.record)), shown(row.key)) << row.what;
        // No row here holds a first half, so nothing may be left waiting. That includes the low
        // half alone, which is refused at once and not stored.
        EXPECT_EQ(mapping.high_surrogate, 0) << row.what;
    }
}

struct Sequence {
    std::string_view what;
    std::vector<KeyRecord> records;
    std::vector<std::optional<Key>> keys;  // one for each record
};

// A character beyond the basic plane comes as two records, its two halves: the first gives nothing, the
// second pressed gives the character; let go, either half is nothing; what follows maps as usual.
TEST(KeyRecordsTest, SurrogatePairs) {
    // The two halves of U+1F600: 0xD83D - 0xD800 is 0x3D and 0xDE00 - 0xDC00 is 0x200, so the
    // character is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    const KeyRecord high = down(0, 0xD83D), low = down(0, 0xDE00), low_up = up(0, 0xDE00);
    const std::optional<Key> smile = keys::unmapped(U'😀'), none = std::nullopt;
    // The last row shows when a held half is given up: the first half gives nothing, "b" maps as
    // usual and discards it, and the low half that follows then stands alone and is refused. A
    // release does not discard it, as the row with the low half let go first shows.
    const std::vector<Sequence> rows = {
        {"😀 pressed", {high, low, down('A', u'a')}, {none, smile, ord('a')}},
        {"😀 pressed and let go", {high, up(0, 0xD83D), low, low_up}, {none, none, smile, none}},
        {"the low half let go first is nothing",
         {high, low_up, low, down('B', u'b')},
         {none, none, smile, ord('b')}},
        {"two in a row", {high, low, high, low}, {none, smile, none, smile}},
        {"a low half alone is refused", {down(0, 0xDE00)}, {ext(keys::SCAN_UNMAPPED)}},
        {"a first half without its second is dropped",
         {high, down('B', u'b'), low},
         {none, ord('b'), ext(keys::SCAN_UNMAPPED)}},
    };
    for (const Sequence& row : rows) {
        // One Mapping serves the whole sequence, because the first half has to last from one
        // pc_key call to the next.
        Mapping mapping;
        // The loop below indexes keys by the position in records, so unequal lengths must stop the
        // test before it reads past the end.
        ASSERT_EQ(row.records.size(), row.keys.size()) << row.what;
        for (std::size_t i = 0; i < row.records.size(); ++i)
            EXPECT_EQ(shown(pc_key(mapping, row.records[i])), shown(row.keys[i]))
                << row.what << ", record " << i;
    }
}

}  // namespace
}  // namespace kestrel::key_records
