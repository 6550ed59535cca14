// One look at the keyboard as PC keys.
#include "console/bios_keys.h"

namespace kestrel::bios_keys {

void keys_of(const terminal_edge::Input& look, keys::Key& key, keys::Key& next) {
    // The entry's key, or the noted Ctrl-C's: a character, or zero and a scan code.
    char taken[2] = {'\0', '\0'};
    std::size_t length = 0;
    const bool noted = look.breaks > 0;
    if (look.entry) {
        const auto character = static_cast<char>(*look.entry & 0xFF);
        const auto scan = static_cast<char>(*look.entry >> 8);
        if (character == '\0' || (character == '\xE0' && scan != '\0')) {
            taken[1] = scan;
            length = 2;
        } else {
            taken[0] = character;
            length = 1;
        }
        if (*look.entry == 0 && noted) length = 0;  // the noted Ctrl-Break's second copy
    } else if (look.ctrl_c > 0) {
        taken[0] = static_cast<char>(keys::CTRL_C);
        length = 1;
    }
    // A noted Ctrl-Break comes first: zero, zero.
    constexpr char BREAK[2] = {'\0', static_cast<char>(keys::SCAN_BREAK)};
    key.assign(noted ? BREAK : taken, noted ? 2 : length);
    next.assign(taken, noted ? length : 0);
}

}  // namespace kestrel::bios_keys
