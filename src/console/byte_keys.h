// Keys from a stream of bytes, a terminal's or a script's: the decoder, when the last byte came, and the end
// of the stream. How long to wait, and when an unfinished sequence is final, is decided here for every
// platform: the reader feeds the bytes with the time they came, and asks what to do next.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/keys.h"

namespace kestrel::byte_keys {

// How long the input must be quiet inside a paste whose end mark has not come before the paste is over: its
// text stays typed, and what comes next is keys again.
constexpr int UNFINISHED_PASTE_MS = 1000;

// Milliseconds on a monotonic clock.
using Time = std::int64_t;

struct Input {
    keys::Decoder decoder;
    bool ended = false;  // the stream has ended (or failed)
    Time last_byte = 0;
};

// Bytes that came from the stream at `now`.
void arrived(Input& input, std::string_view bytes, Time now);

// What the reader does next: take a key, learn that the stream ended, or wait up to `wait_ms` for bytes
// (< 0: without limit; 0: a look without waiting, after which a read that has looked once is over).
struct Step {
    std::optional<keys::Key> key;
    bool ended = false;
    int wait_ms = -1;
};

// The next step at `now`, for a read that ends at `deadline` (none: it waits for a key).
Step next_step(Input& input, Time now, std::optional<Time> deadline);

// The cursor style that the terminal reported (DECSCUSR's number), once: none when no report came since the
// last call. The report is taken with the keys around it, whenever it comes.
std::optional<int> take_cursor_style(Input& input);

// The next key as terminal::read_key takes it (`wait_ms` < 0 without limit): false at the end of the stream,
// an empty key when the wait ran out or was cut short. `now()` tells the time; `wait(ms)` waits up to `ms`
// for bytes, hands them to arrived(), and says whether the wait was cut short for a repaint.
template <typename Now, typename Wait>
bool read_key(Input& input, keys::Key& key, int wait_ms, Now now, Wait wait) {
    std::optional<Time> deadline;
    if (wait_ms >= 0) deadline = now() + wait_ms;
    bool looked = false;  // this read has looked for bytes at least once
    for (;;) {
        const Step step = next_step(input, now(), deadline);
        if (step.key) {
            key = *step.key;
            return true;
        }
        if (step.ended) return false;
        if (step.wait_ms == 0 && looked) {
            key.clear();  // the wait ran out
            return true;
        }
        looked = true;
        if (wait(step.wait_ms)) {
            key.clear();
            return true;
        }
    }
}

}  // namespace kestrel::byte_keys
