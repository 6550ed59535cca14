// Reading keys from a stream of bytes, with the quiet time that settles a lone Esc.
#include "console/byte_keys.h"

#include <algorithm>
#include <utility>

namespace kestrel::byte_keys {

void arrived(Input& input, std::string_view bytes, Time now) {
    keys::feed(input.decoder, bytes);
    input.last_byte = now;
}

Step next_step(Input& input, Time now, std::optional<Time> deadline) {
    // Nothing more can come after the end: every sequence is final.
    const int quiet = input.ended
                          ? keys::ESC_QUIET_MS
                          : static_cast<int>(std::min<Time>(now - input.last_byte, UNFINISHED_PASTE_MS));
    // A start mark with no end mark (a cut link, a hostile sender) would otherwise leave every key pasted
    // text for good, Enter and Ctrl-C among them.
    if (input.decoder.in_paste && quiet >= UNFINISHED_PASTE_MS) keys::end_unfinished_paste(input.decoder);
    if (auto taken = keys::take_key(input.decoder, quiet)) return {.key = std::move(taken)};
    if (input.ended) return {.key = std::nullopt, .ended = true};
    int timeout = deadline ? static_cast<int>(std::max<Time>(*deadline - now, 0)) : -1;
    // Once quiet, what is still kept back waits for the paste's bound below, not for a quiet already past.
    if (quiet < keys::ESC_QUIET_MS && keys::waits_for_more(input.decoder)) {
        // Wake when the unfinished sequence has been quiet long enough to be final.
        const int until_quiet = std::max(keys::ESC_QUIET_MS - quiet, 1);
        timeout = timeout < 0 ? until_quiet : std::min(timeout, until_quiet);
    }
    if (input.decoder.in_paste) {
        // Wake when the open paste has been quiet long enough to be over.
        const int until_over = std::max(UNFINISHED_PASTE_MS - quiet, 1);
        timeout = timeout < 0 ? until_over : std::min(timeout, until_over);
    }
    return {.key = std::nullopt, .ended = false, .wait_ms = timeout};
}

std::optional<int> take_cursor_style(Input& input) {
    return std::exchange(input.decoder.cursor_style, std::nullopt);
}

}  // namespace kestrel::byte_keys
