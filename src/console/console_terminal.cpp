// The console's terminal where the platform is a console of cells and key records (Windows): each frame's
// runs handed over as UTF-16 glyphs, the records that a wait brought mapped to PC keys with the paste rule,
// the control handler's Ctrl-C and Ctrl-Break taken as keys, and a redirected standard input decoded as a
// terminal's bytes. The edge (console/terminal_edge_records.h) only moves them.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/byte_keys.h"
#include "console/cp437.h"
#include "console/key_records.h"
#include "console/record_paste.h"
#include "console/terminal.h"
#include "console/terminal_edge_records.h"
#include "console/transcript_terminal.h"

namespace kestrel::terminal {

namespace {

terminal_edge::Streams streams;  // as the start found them
bool finished = false;           // the terminal is given back: nothing more is drawn

bool repaint = false;  // a resize was seen and the console has not been told yet

// Keys from the console's records and control events, not yet taken.
std::deque<keys::Key> console_keys;
key_records::Mapping mapping;

// A redirected standard input's bytes.
byte_keys::Input redirected;

// What a wait on the console brought, as keys in the order they came.
void take(const terminal_edge::Input& input) {
    for (int count = input.ctrl_c; count > 0; --count)
        console_keys.push_back(keys::ordinary(keys::CTRL_C));
    for (int count = input.breaks; count > 0; --count)
        console_keys.push_back(keys::extended(keys::SCAN_BREAK));
    for (keys::Key& key : record_paste::keys_of(mapping, input.records))
        console_keys.push_back(std::move(key));
    if (input.resized) repaint = true;
}

bool read_console_key(keys::Key& key, int wait_ms) {
    const std::int64_t deadline = terminal_edge::now_ms() + std::max(wait_ms, 0);
    for (;;) {
        if (!console_keys.empty()) {
            key = std::move(console_keys.front());
            console_keys.pop_front();
            return true;
        }
        int left = -1;
        if (wait_ms >= 0)
            left = static_cast<int>(std::max<std::int64_t>(deadline - terminal_edge::now_ms(), 0));
        const terminal_edge::Input input = terminal_edge::wait(left);
        if (input.ended) return false;
        take(input);
        // The wait ran out, or ends so that the console can answer a resize with the whole screen.
        if (console_keys.empty() && (input.resized || left == 0)) {
            key.clear();
            return true;
        }
    }
}

bool wait_for_bytes(int wait_ms) {
    const terminal_edge::Input input = terminal_edge::wait(wait_ms);
    if (!input.bytes.empty()) byte_keys::arrived(redirected, input.bytes, terminal_edge::now_ms());
    if (input.ended) redirected.ended = true;
    return false;
}

}  // namespace

terminal_edge::Streams start() {
    streams = terminal_edge::find();
    terminal_edge::take(terminal_edge::Modes{});
    return streams;
}

void present(const presentation::Frame& frame) {
    if (!streams.drawn || finished) return;
    std::vector<std::u16string> glyphs;
    glyphs.reserve(frame.runs.size());
    for (const presentation::Run& run : frame.runs) {
        std::u16string& units = glyphs.emplace_back();
        for (const char byte : run.cells)
            units += static_cast<char16_t>(cp437::to_unicode(static_cast<unsigned char>(byte)));
    }
    terminal_edge::write_cells(frame, glyphs);
}

bool repaint_wanted() {
    return std::exchange(repaint, false);
}

bool read_key(keys::Key& key, int wait_ms) {
    if (streams.input_terminal) return read_console_key(key, wait_ms);
    return byte_keys::read_key(redirected, key, wait_ms, terminal_edge::now_ms, wait_for_bytes);
}

void drop_input() {
    terminal_edge::drop_input();
    console_keys.clear();
    mapping = {};  // the second half of a pair that went with the records
    keys::drop_pending(redirected.decoder);
}

void pause_ms(int ms) {
    terminal_edge::pause(ms);
}

// Text rows as a Windows text file has them: CR LF at each end.
void finish(const screen::Screen& s) {
    if (std::exchange(finished, true)) return;
    transcript_terminal::finish(s, streams.output_terminal, "\r\n");
}

}  // namespace kestrel::terminal
