// Reading keys from a stream of bytes, with the quiet time that settles a lone Esc.
#include "console/byte_keys.h"

#include <algorithm>

namespace kestrel::byte_keys {

namespace {

using Clock = std::chrono::steady_clock;

int quiet_ms(const Input& input) {
    if (input.ended) return keys::ESC_QUIET_MS;  // nothing more can come: every sequence is final
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - input.last_byte).count());
}

}  // namespace

void arrived(Input& input, std::string_view bytes) {
    keys::feed(input.decoder, bytes);
    input.last_byte = Clock::now();
}

bool read_key(Input& input, keys::Key& key, int wait_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(wait_ms, 0));
    bool looked = false;  // this read has looked for bytes at least once
    for (;;) {
        const int quiet = quiet_ms(input);
        // A start mark with no end mark (a cut link, a hostile sender) would otherwise leave every key pasted
        // text for good, Enter and Ctrl-C among them.
        if (input.decoder.in_paste && quiet >= UNFINISHED_PASTE_MS) input.decoder.in_paste = false;
        if (auto taken = keys::take_key(input.decoder, quiet)) {
            key = *taken;
            return true;
        }
        if (input.ended) return false;
        int timeout = -1;
        if (wait_ms >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        if (keys::waits_for_more(input.decoder)) {
            // Wake when the unfinished sequence has been quiet long enough to be final.
            const int until_quiet = std::max(keys::ESC_QUIET_MS - quiet, 1);
            timeout = timeout < 0 ? until_quiet : std::min(timeout, until_quiet);
        }
        if (input.decoder.in_paste) {
            // Wake when the open paste has been quiet long enough to be over.
            const int until_over = std::max(UNFINISHED_PASTE_MS - quiet, 1);
            timeout = timeout < 0 ? until_over : std::min(timeout, until_over);
        }
        if (timeout == 0 && looked) {
            key.clear();  // the wait ran out
            return true;
        }
        wait_for_bytes(input, timeout);
        looked = true;
        if (input.cut_short) {
            input.cut_short = false;
            key.clear();
            return true;
        }
    }
}

}  // namespace kestrel::byte_keys
