// One look at DOS's keyboard as PC keys: the buffer's entries, the grey keys' E0h, and a Ctrl-Break that
// comes as the handler's note and as a 0000h entry.
#include "console/bios_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "key_text.h"

namespace kestrel::bios_keys {
namespace {

struct Case {
    const char* name;
    std::optional<std::uint16_t> entry;  // the buffer's entry taken: scan code high, character low
    bool break_noted;
    bool ctrl_c_noted;
    keys::Key first;
    keys::Key second;
};

terminal_edge::Input look_of(const Case& c) {
    terminal_edge::Input look;
    look.entry = c.entry;
    look.breaks = c.break_noted ? 1 : 0;
    look.ctrl_c = c.ctrl_c_noted ? 1 : 0;
    return look;
}

TEST(BiosKeys, MakesOneLookAtTheKeyboardPcKeys) {
    const keys::Key BREAK = keys::extended(keys::SCAN_BREAK);
    const std::vector<Case> cases = {
        {"nothing", std::nullopt, false, false, "", ""},
        {"a character", 0x1E61, false, false, "a", ""},
        {"Enter", 0x1C0D, false, false, keys::ordinary(keys::ENTER), ""},
        {"Ctrl-C typed", 0x2E03, false, false, keys::ordinary(keys::CTRL_C), ""},
        {"an arrow of the numeric pad", 0x4800, false, false, keys::extended(keys::SCAN_UP), ""},
        {"F1", 0x3B00, false, false, keys::extended(keys::SCAN_F1), ""},
        {"the grey Up of an enhanced keyboard", 0x48E0, false, false, keys::extended(keys::SCAN_UP), ""},
        {"the grey Delete", 0x53E0, false, false, keys::extended(keys::SCAN_DELETE), ""},
        // Alt and 224 on the numeric pad: the character E0h (alpha), no scan code.
        {"E0h typed as a character", 0x00E0, false, false, keys::ordinary(0xE0), ""},
        {"Ctrl-Break's 0000h entry alone", 0x0000, false, false, BREAK, ""},
        {"Ctrl-Break's note alone", std::nullopt, true, false, BREAK, ""},
        {"Ctrl-Break's note and its 0000h entry: one key", 0x0000, true, false, BREAK, ""},
        {"Ctrl-Break's note beside another key's entry: both, the break first", 0x2D78, true, false, BREAK,
         "x"},
        {"Ctrl-Break's note beside a grey key", 0x4BE0, true, false, BREAK, keys::extended(keys::SCAN_LEFT)},
        {"a Ctrl-C that DOS took, noted by its handler", std::nullopt, false, true,
         keys::ordinary(keys::CTRL_C), ""},
        {"both handlers' notes", std::nullopt, true, true, BREAK, keys::ordinary(keys::CTRL_C)},
    };
    for (const Case& c : cases) {
        keys::Key key = "stale";
        keys::Key next = "stale";
        keys_of(look_of(c), key, next);
        EXPECT_EQ(key_text::shown({key, next}), key_text::shown({c.first, c.second})) << c.name;
    }
}

}  // namespace
}  // namespace kestrel::bios_keys
