// The virtual keys and control-key bits that the core's record mapping names are the Windows console's own:
// checked against the system's headers when the Windows tests are compiled.
#include <gtest/gtest.h>
#include <windows.h>

#include "console/key_records.h"

namespace kestrel::key_records {
namespace {

static_assert(virtual_key::TAB == VK_TAB && virtual_key::ALT == VK_MENU && virtual_key::ESCAPE == VK_ESCAPE &&
              virtual_key::PAGE_UP == VK_PRIOR && virtual_key::PAGE_DOWN == VK_NEXT &&
              virtual_key::END == VK_END && virtual_key::HOME == VK_HOME && virtual_key::LEFT == VK_LEFT &&
              virtual_key::UP == VK_UP && virtual_key::RIGHT == VK_RIGHT && virtual_key::DOWN == VK_DOWN &&
              virtual_key::INSERT == VK_INSERT && virtual_key::DEL == VK_DELETE && virtual_key::F1 == VK_F1 &&
              virtual_key::F10 == VK_F10 && virtual_key::F11 == VK_F11 && virtual_key::F12 == VK_F12);
static_assert(control_key::RIGHT_ALT == RIGHT_ALT_PRESSED && control_key::LEFT_ALT == LEFT_ALT_PRESSED &&
              control_key::RIGHT_CTRL == RIGHT_CTRL_PRESSED && control_key::LEFT_CTRL == LEFT_CTRL_PRESSED &&
              control_key::SHIFT == SHIFT_PRESSED);

// A record's fields as the edge copies them give the key its virtual key names.
TEST(VirtualKeys, TheConsolesOwnNumbersMapToTheirKeys) {
    Mapping mapping;
    EXPECT_EQ(
        pc_key(mapping,
               {.key_down = true, .repeat_count = 1, .virtual_key = VK_F1, .unit = 0, .control_state = 0}),
        keys::extended(keys::SCAN_F1));
    EXPECT_EQ(pc_key(mapping, {.key_down = true,
                               .repeat_count = 1,
                               .virtual_key = VK_LEFT,
                               .unit = 0,
                               .control_state = LEFT_CTRL_PRESSED}),
              keys::extended(keys::SCAN_CTRL_LEFT));
}

}  // namespace
}  // namespace kestrel::key_records
