// The PC keys of the key tables, and each key shown as its bytes, so that a failure shows [0,72] for Up.
#pragma once

#include <string>
#include <vector>

#include "console/keys.h"

namespace kestrel::key_text {

inline keys::Key ext(unsigned char scan) {
    return keys::extended(scan);
}
inline keys::Key ord(unsigned char byte) {
    return keys::ordinary(byte);
}

inline std::string shown(const std::vector<keys::Key>& keys) {
    std::string text;
    for (const keys::Key& key : keys) {
        text += '[';
        for (std::size_t i = 0; i < key.size(); ++i)
            text += (i > 0 ? "," : "") + std::to_string(static_cast<unsigned char>(key[i]));
        text += ']';
    }
    return text;
}

}  // namespace kestrel::key_text
