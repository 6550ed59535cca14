// Key event records to PC keys: the extended keys by their virtual key, with the modifier the PC keyboard
// would take (Alt before Ctrl before Shift), the rest by the character they type, in code page 437.
#include "console/key_records.h"

#include <utility>

#include "console/cp437.h"

namespace kestrel::key_records {

namespace {

// The PC's codes for a key that gives no character: plain, and with Shift, Ctrl or Alt. The cursor keys have
// a Ctrl form only.
struct ExtendedKey {
    std::uint16_t virtual_key;
    unsigned char plain, shift, ctrl, alt;
};

constexpr ExtendedKey EXTENDED_KEYS[] = {
    {virtual_key::UP, keys::SCAN_UP, keys::SCAN_UP, keys::SCAN_CTRL_UP, keys::SCAN_UP},
    {virtual_key::DOWN, keys::SCAN_DOWN, keys::SCAN_DOWN, keys::SCAN_CTRL_DOWN, keys::SCAN_DOWN},
    {virtual_key::LEFT, keys::SCAN_LEFT, keys::SCAN_LEFT, keys::SCAN_CTRL_LEFT, keys::SCAN_LEFT},
    {virtual_key::RIGHT, keys::SCAN_RIGHT, keys::SCAN_RIGHT, keys::SCAN_CTRL_RIGHT, keys::SCAN_RIGHT},
    {virtual_key::HOME, keys::SCAN_HOME, keys::SCAN_HOME, keys::SCAN_CTRL_HOME, keys::SCAN_HOME},
    {virtual_key::END, keys::SCAN_END, keys::SCAN_END, keys::SCAN_CTRL_END, keys::SCAN_END},
    {virtual_key::PAGE_UP, keys::SCAN_PAGE_UP, keys::SCAN_PAGE_UP, keys::SCAN_CTRL_PAGE_UP,
     keys::SCAN_PAGE_UP},
    {virtual_key::PAGE_DOWN, keys::SCAN_PAGE_DOWN, keys::SCAN_PAGE_DOWN, keys::SCAN_CTRL_PAGE_DOWN,
     keys::SCAN_PAGE_DOWN},
    {virtual_key::INSERT, keys::SCAN_INSERT, keys::SCAN_INSERT, keys::SCAN_CTRL_INSERT, keys::SCAN_INSERT},
    {virtual_key::DEL, keys::SCAN_DELETE, keys::SCAN_DELETE, keys::SCAN_CTRL_DELETE, keys::SCAN_DELETE},
    {virtual_key::F11, keys::SCAN_F11, keys::SCAN_SHIFT_F11, keys::SCAN_CTRL_F11, keys::SCAN_ALT_F11},
    {virtual_key::F12, keys::SCAN_F12, keys::SCAN_SHIFT_F12, keys::SCAN_CTRL_F12, keys::SCAN_ALT_F12},
};

constexpr std::uint32_t ALT_KEYS = control_key::LEFT_ALT | control_key::RIGHT_ALT;
constexpr std::uint32_t CTRL_KEYS = control_key::LEFT_CTRL | control_key::RIGHT_CTRL;

unsigned char with_modifiers(const ExtendedKey& key, std::uint32_t state) {
    if (state & ALT_KEYS) return key.alt;
    if (state & CTRL_KEYS) return key.ctrl;
    if (state & control_key::SHIFT) return key.shift;
    return key.plain;
}

bool is_high_surrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The key of one key press.
std::optional<keys::Key> pressed_key(Mapping& mapping, std::uint16_t vk, std::uint32_t state, char16_t unit) {
    if (vk >= virtual_key::F1 && vk <= virtual_key::F10) {
        // F2 to F10 follow F1 in each of its four forms.
        constexpr ExtendedKey F1{virtual_key::F1, keys::SCAN_F1, keys::SCAN_SHIFT_F1, keys::SCAN_CTRL_F1,
                                 keys::SCAN_ALT_F1};
        return keys::extended(static_cast<unsigned char>(with_modifiers(F1, state) + (vk - virtual_key::F1)));
    }
    for (const ExtendedKey& key : EXTENDED_KEYS) {
        if (key.virtual_key == vk) return keys::extended(with_modifiers(key, state));
    }
    if (vk == virtual_key::TAB && (state & control_key::SHIFT)) return keys::extended(keys::SCAN_SHIFT_TAB);
    // Some consoles give Esc no character.
    if (vk == virtual_key::ESCAPE) return keys::ordinary(keys::ESC);
    if (unit == 0) return std::nullopt;  // Shift, Ctrl, Alt, Caps Lock and their kin
    // A character typed with Alt (AltGr, which is Ctrl and Alt together, types as usual) is no key here,
    // as with a terminal's ESC prefix.
    if ((state & ALT_KEYS) && !(state & CTRL_KEYS)) return std::nullopt;
    if (unit == 127) return keys::ordinary(keys::BACKSPACE);
    if (unit < 32) return keys::ordinary(static_cast<unsigned char>(unit));
    // A character outside the basic plane comes as a pair of halves: the first waits for the second.
    if (is_high_surrogate(unit)) {
        mapping.high_surrogate = unit;
        return std::nullopt;
    }
    if (is_low_surrogate(unit)) return keys::extended(keys::SCAN_UNMAPPED);  // half of no character
    const auto byte = cp437::from_unicode(unit);
    // Code page 437 lacks it, or a glyph of the control range would act as that control key (☺ as Ctrl-A):
    // unmapped, with its character.
    if (!byte || *byte < 32) return keys::unmapped(unit);
    return keys::ordinary(*byte);
}

}  // namespace

std::optional<keys::Key> pc_key(Mapping& mapping, const KeyRecord& record) {
    // The pair's second half, pressed, gives its character; let go, as the first half let go, nothing. Any
    // other key leaves the first half alone without a character.
    if (mapping.high_surrogate != 0 && !record.key_down) return std::nullopt;
    if (const char16_t high = std::exchange(mapping.high_surrogate, 0);
        high != 0 && is_low_surrogate(record.unit))
        return keys::unmapped(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
                              (record.unit - 0xDC00));
    // A character composed on the numeric pad with Alt arrives as Alt is let go.
    const bool composed = !record.key_down && record.virtual_key == virtual_key::ALT && record.unit != 0;
    if (!record.key_down && !composed) return std::nullopt;
    const std::uint32_t state = composed ? record.control_state & ~ALT_KEYS : record.control_state;
    return pressed_key(mapping, record.virtual_key, state, record.unit);
}

}  // namespace kestrel::key_records
