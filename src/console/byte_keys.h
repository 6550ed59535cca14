// Keys from a stream of bytes, a terminal's or a script's: the decoder, when the last byte came, and the end
// of the stream. How long to wait, and when an unfinished sequence is final, is decided here for every
// platform; waiting for the bytes is the platform's own.
#pragma once

#include <chrono>
#include <string_view>

#include "console/keys.h"

namespace kestrel::byte_keys {

// How long the input must be quiet inside a paste whose end mark has not come before the paste is over: its
// text stays typed, and what comes next is keys again.
constexpr int UNFINISHED_PASTE_MS = 1000;

struct Input {
    keys::Decoder decoder;
    bool ended = false;  // the stream has ended (or failed)
    bool cut_short =
        false;  // set by the platform: its wait ended so that the screen can be drawn whole again
    std::chrono::steady_clock::time_point last_byte;
};

// Bytes that came from the stream.
void arrived(Input& input, std::string_view bytes);

// The next key: as terminal::read_key, from this stream.
bool read_key(Input& input, keys::Key& key, int wait_ms);

// Given by the platform's terminal file: waits up to `timeout_ms` (< 0 without limit, 0 not at all) for
// bytes, hands what came to arrived(), and sets `ended` at the end of the stream, `cut_short` when a repaint
// is wanted.
void wait_for_bytes(Input& input, int timeout_ms);

}  // namespace kestrel::byte_keys
