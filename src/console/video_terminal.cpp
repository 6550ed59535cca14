// The console's terminal where the platform is a PC's text screen and keyboard (DOS): each frame handed to
// the edge for video memory as it is, keys made from what the edge's looks at the keyboard took
// (console/bios_keys.h), and the waits counted in the BIOS clock's ticks. The edge
// (console/terminal_edge_video.h) only moves them.
#include <string>
#include <string_view>
#include <utility>

#include "console/bios_keys.h"
#include "console/bios_ticks.h"
#include "console/terminal.h"
#include "console/terminal_edge_video.h"

namespace kestrel::terminal {

namespace {

bool console_input = true;  // keys come from the keyboard BIOS, not from a redirected standard input
keys::Key next_key;         // the second key of the last look, not yet taken

}  // namespace

terminal_edge::Streams start() {
    const terminal_edge::Streams streams = terminal_edge::find();
    console_input = streams.input_terminal;
    terminal_edge::take(terminal_edge::Modes{});
    return streams;
}

void present(const presentation::Frame& frame) {
    terminal_edge::write_video(frame);
}

bool repaint_wanted() {
    return false;
}

bool read_key(keys::Key& key, int wait_ms) {
    if (!next_key.empty()) {
        key = next_key;
        next_key.clear();
        return true;
    }
    terminal_edge::Input input = terminal_edge::wait_ticks(wait_ms < 0 ? -1 : bios_ticks::ticks_for(wait_ms));
    if (input.ended) return false;
    if (!console_input) {
        key = std::move(input.bytes);
        return true;
    }
    bios_keys::keys_of(input, key, next_key);
    return true;
}

void drop_input() {
    terminal_edge::drop_input();
    next_key.clear();
}

void pause_ms(int ms) {
    terminal_edge::pause_ticks(bios_ticks::ticks_for(ms));
}

void write_output(std::string_view text) {
    terminal_edge::write_output(text);
}

void write_error(std::string_view text) {
    terminal_edge::write_error(text);
}

// The screen stays as the last frame left it, the cursor where that frame put it.
void finish(const screen::Screen&) {
    terminal_edge::give_back();
}

}  // namespace kestrel::terminal
