// The Windows console's key event records turned into PC keys, without the system's headers: the console
// edge copies the fields read here out of each record (console/terminal_edge_data.h). Pure, so that the
// mapping is tested on every host.
//
// The virtual-key numbers and the control-key bits are the Windows console's own; the Windows build's tests
// check them against the system's headers when they are compiled (tests/wine/virtual_keys_test.cpp).
#pragma once

#include <cstdint>
#include <optional>

#include "console/keys.h"
#include "console/terminal_edge_data.h"

namespace kestrel::key_records {

// The virtual keys that the mapping names.
namespace virtual_key {
constexpr std::uint16_t TAB = 0x09;
constexpr std::uint16_t ALT = 0x12;  // VK_MENU
constexpr std::uint16_t ESCAPE = 0x1B;
constexpr std::uint16_t PAGE_UP = 0x21;
constexpr std::uint16_t PAGE_DOWN = 0x22;
constexpr std::uint16_t END = 0x23;
constexpr std::uint16_t HOME = 0x24;
constexpr std::uint16_t LEFT = 0x25;
constexpr std::uint16_t UP = 0x26;
constexpr std::uint16_t RIGHT = 0x27;
constexpr std::uint16_t DOWN = 0x28;
constexpr std::uint16_t INSERT = 0x2D;
constexpr std::uint16_t DEL = 0x2E;
constexpr std::uint16_t F1 = 0x70;  // F1 to F10 are 0x70 to 0x79
constexpr std::uint16_t F10 = 0x79;
constexpr std::uint16_t F11 = 0x7A;
constexpr std::uint16_t F12 = 0x7B;
}  // namespace virtual_key

// The bits of the record's control-key state that the mapping reads.
namespace control_key {
constexpr std::uint32_t RIGHT_ALT = 0x01;
constexpr std::uint32_t LEFT_ALT = 0x02;
constexpr std::uint32_t RIGHT_CTRL = 0x04;
constexpr std::uint32_t LEFT_CTRL = 0x08;
constexpr std::uint32_t SHIFT = 0x10;
}  // namespace control_key

// The fields of one key event record, as the edge copies them.
using KeyRecord = terminal_edge::KeyRecord;

// What the mapping keeps from one record to the next.
struct Mapping {
    char16_t high_surrogate = 0;  // the first half of a pair, whose second half is still to come
};

// The PC key that a record gives, if it gives one; each counts `repeat_count` times. A key let go gives
// none, except Alt let go after a character was composed on the numeric pad, which gives that character.
std::optional<keys::Key> pc_key(Mapping& mapping, const KeyRecord& record);

}  // namespace kestrel::key_records
