// Which records read together are a paste, and the keys they give.
#include "console/record_paste.h"

#include <algorithm>
#include <optional>

namespace kestrel::record_paste {

namespace {

// A key that types a character: a code page 437 byte from the space on, or a character it lacks (with the
// character or without).
bool is_character(const keys::Key& key) {
    if (key[0] == '\0') return static_cast<unsigned char>(key[1]) == keys::SCAN_UNMAPPED;
    return static_cast<unsigned char>(key[0]) >= 0x20;
}

}  // namespace

std::vector<keys::Key> keys_of(key_records::Mapping& mapping,
                               std::span<const key_records::KeyRecord> records) {
    struct Taken {
        keys::Key key;
        int times;
    };
    std::vector<Taken> taken;
    int characters = 0;
    for (const key_records::KeyRecord& record : records) {
        const std::optional<keys::Key> key = key_records::pc_key(mapping, record);
        if (!key) continue;
        if (is_character(*key)) ++characters;
        taken.push_back({*key, std::max<int>(record.repeat_count, 1)});
    }
    const bool paste = characters >= 2;
    std::vector<keys::Key> result;
    for (const Taken& one : taken) {
        keys::Key key = one.key;
        if (paste && !keys::is_extended(key) && !is_character(key)) continue;  // a control character
        if (paste && is_character(key)) key = keys::pasted(key);
        for (int time = 0; time < one.times; ++time)
            result.push_back(key);
    }
    return result;
}

}  // namespace kestrel::record_paste
