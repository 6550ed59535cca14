// The console's terminal where the platform speaks in bytes (POSIX): frames rendered as control sequences for
// the edge to write, keys decoded from the bytes the edge's waits bring with the time they came, and the
// screen's rows as text for a standard output that is no terminal. All of it is the core's; the edge
// (console/terminal_edge_bytes.h) only moves the bytes and keeps the terminal's mode.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/byte_keys.h"
#include "console/cp437.h"
#include "console/encoding.h"
#include "console/renderer.h"
#include "console/term_variable.h"
#include "console/terminal.h"
#include "console/terminal_edge_bytes.h"
#include "console/transcript_terminal.h"

namespace kestrel::terminal {

namespace {

terminal_edge::Streams streams;  // as the start found them
bool finished = false;           // the terminal is given back: nothing more is drawn

// What the terminal shows, so that a frame sends only what changed.
renderer::Terminal shown;
bool repaint = false;  // the screen is to be drawn whole and the console has not been told yet

byte_keys::Input keyboard;
// The questions of the cursor's style sent with the dialogue's modes (at the start, and again after each
// stop), each followed by a question of the terminal's status.
bool asks_style = false;
int questions = 0;
// How long the end of a run waits at most for the answers still to come, which would otherwise land at the
// shell's prompt: a run that ends sooner than its terminal answers (keys typed ahead over a slow link, whose
// round trip may take more than a second). A terminal that answers at all answers the status question, so the
// whole wait is spent only by one that answers nothing.
constexpr int ANSWER_WAIT_MS = 3000;
// Under a multibyte locale other than UTF-8, typed characters go to the key decoder as UTF-8; these are the
// bytes of one that a read cut off.
bool typed_multibyte = false;
std::string typed_cut_off;

// Typed bytes of the locale's multibyte encoding as UTF-8, through the C library's converter; bytes that form
// no character become a byte that starts none, which every line refuses. ASCII is itself, which keeps every
// control sequence as it came.
std::string typed_as_utf8(std::string_view bytes) {
    constexpr char NO_CHARACTER = '\xFF';
    typed_cut_off += bytes;
    std::string utf8;
    std::size_t pos = 0;
    while (pos < typed_cut_off.size()) {
        if (static_cast<unsigned char>(typed_cut_off[pos]) < 0x80) {
            utf8 += typed_cut_off[pos++];
            continue;
        }
        const encoding::Character character = encoding::next_character(
            encoding::system_conversion(), std::string_view(typed_cut_off).substr(pos));
        if (character.length == 0) break;  // the next read finishes it
        if (character.code_point) {
            utf8 += cp437::utf8_of(*character.code_point);
        } else {
            utf8 += NO_CHARACTER;
        }
        pos += character.length;
    }
    typed_cut_off.erase(0, pos);
    return utf8;
}

// What a wait brought: its bytes to the decoder, and after a resize or a stop the next frame draws every
// cell, clipped to the terminal's size now. True when the wait was cut short for that.
bool take(const terminal_edge::Input& input) {
    if (!input.bytes.empty()) {
        byte_keys::arrived(keyboard, typed_multibyte ? typed_as_utf8(input.bytes) : input.bytes,
                           terminal_edge::now_ms());
    }
    if (input.ended) keyboard.ended = true;
    if (input.resized) {
        // The window as it is, however small; a side it does not tell shows the whole screen.
        shown.view_rows = input.size.rows;
        shown.view_cols = input.size.cols;
        renderer::forget(shown);
        repaint = true;
    }
    if (input.continued) {
        if (asks_style) ++questions;
        renderer::forget(shown);
        shown.cursor_shown = true;  // given back shown, in the terminal's own shape
        shown.shape_shown.reset();
        repaint = true;
    }
    return input.resized || input.continued;
}

// The terminal's answer to the question of its cursor's style, which came with the keys: that style is the
// one given back.
void take_reported_style() {
    if (const std::optional<int> style = byte_keys::take_cursor_style(keyboard))
        terminal_edge::give_back_shape(renderer::cursor_style(*style));
}

// The answers still to come read before the terminal is given back, a while at most; keys typed meanwhile
// go, as the end drops typed-ahead keys anyway.
void await_answers() {
    const std::int64_t end = terminal_edge::now_ms() + ANSWER_WAIT_MS;
    keys::Key key;
    while (keyboard.decoder.status_reports < questions) {
        const std::int64_t left = end - terminal_edge::now_ms();
        if (left <= 0) break;
        const auto answered_or_wait = [](int ms) {
            return keyboard.decoder.status_reports >= questions || take(terminal_edge::wait(ms));
        };
        if (!byte_keys::read_key(keyboard, key, static_cast<int>(left), terminal_edge::now_ms,
                                 answered_or_wait))
            break;
    }
    take_reported_style();
}

}  // namespace

terminal_edge::Streams start() {
    streams = terminal_edge::find();
    const char* term_variable = std::getenv("TERM");
    const std::string_view term = term_variable != nullptr ? term_variable : "";
    // Refused before anything is drawn.
    if (streams.drawn && !term_variable::can_draw(term)) {
        terminal_edge::write_error(term_variable::CANNOT_DRAW);
        std::exit(term_variable::CANNOT_DRAW_STATUS);
    }
    const encoding::Conversion& conversion = encoding::system_conversion();
    typed_multibyte = conversion.kind == encoding::Kind::multibyte;
    keyboard.decoder.utf8 = conversion.kind == encoding::Kind::utf8 || typed_multibyte;
    if (conversion.kind == encoding::Kind::single_byte) {
        keyboard.decoder.single_byte = conversion.stored;
        keyboard.decoder.code_points = conversion.code_points;
    }
    shown.glyphs = &conversion.shown;
    shown.shape_form = term_variable::shape_form(term);
    shown.newline_returns = streams.newline_returns;
    // Pasted text marked as such, and the arrows in normal cursor-key mode. The cursor's style is asked where
    // the answer comes back on the input that the dialogue reads.
    terminal_edge::Modes modes;
    if (streams.drawn) {
        if (streams.input_terminal) {
            modes.dialogue = renderer::BRACKETED_PASTE_ON;
            modes.cleared = renderer::BRACKETED_PASTE_OFF;
            asks_style = term_variable::asks_cursor_style(term);
            if (asks_style) {
                modes.dialogue += renderer::ASK_CURSOR_STYLE;
                questions = 1;
            }
        }
        modes.dialogue += renderer::NORMAL_CURSOR_KEYS;
    }
    modes.show_cursor = renderer::SHOW_CURSOR;
    modes.own_shape = term_variable::own_shape(term);
    terminal_edge::take(modes);
    return streams;
}

void present(const presentation::Frame& frame) {
    if (!streams.drawn || finished) return;
    const std::string bytes = renderer::render(shown, frame);
    terminal_edge::write_screen(bytes, shown.cursor_shown, shown.shape_shown.has_value());
}

bool repaint_wanted() {
    const bool wanted = repaint;
    repaint = false;
    return wanted;
}

bool read_key(keys::Key& key, int wait_ms) {
    if (!byte_keys::read_key(keyboard, key, wait_ms, terminal_edge::now_ms,
                             [](int ms) { return take(terminal_edge::wait(ms)); }))
        return false;
    take_reported_style();
    if (streams.job_control && key == keys::ordinary(keys::CTRL_Z)) {
        // Suspends as the terminal itself would if its Ctrl-Z were not a key: the whole job stops. The wait
        // then ends so that the screen is drawn whole again.
        key.clear();
        terminal_edge::stop_job();
    }
    return true;
}

void drop_input() {
    terminal_edge::drop_input();
    keys::drop_pending(keyboard.decoder);
    typed_cut_off.clear();
}

void pause_ms(int ms) {
    terminal_edge::pause(ms);
}

void write_output(std::string_view text) {
    terminal_edge::write_output(text);
}

void write_error(std::string_view text) {
    terminal_edge::write_error(text);
}

// Text rows as this system's text files have them: LF at each end.
void finish(const screen::Screen& s) {
    if (std::exchange(finished, true)) return;
    await_answers();
    transcript_terminal::finish(s, streams.output_terminal, "\n");
}

}  // namespace kestrel::terminal
