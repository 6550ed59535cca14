// The console's terminal where the platform is a console of cells and key records (Windows): each frame's
// runs handed over as UTF-16 glyphs, the records that a wait brought mapped to PC keys with the paste rule,
// the control handler's Ctrl-C and Ctrl-Break taken as keys, and a redirected standard input decoded as a
// terminal's bytes; the text for standard output and error in the code page that a redirected stream is read
// in. The edge (console/terminal_edge_records.h) only moves them.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/byte_keys.h"
#include "console/cp437.h"
#include "console/key_records.h"
#include "console/record_paste.h"
#include "console/screen.h"
#include "console/shadow.h"
#include "console/terminal.h"
#include "console/terminal_edge_records.h"
#include "console/transcript_terminal.h"

namespace kestrel::terminal {

namespace {

terminal_edge::Streams streams;  // as the start found them
bool finished = false;           // the terminal is given back: nothing more is drawn

bool repaint = false;  // a resize was seen and the console has not been told yet
// Cells were drawn after the last key was read: a window that closed now would take them unread.
bool unread = false;

// Where the window closes with the program, the last row says so and waits for a key.
constexpr std::string_view CLOSING_WAIT = "Press any key to close this window";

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

// UTF-8 text in the code page of a stream that is no console; a character that the code page lacks as its
// like ASCII character (é as e, box drawing as + - |), one that code page 437 lacks too as "?".
std::string in_code_page(std::string_view text, unsigned code_page) {
    constexpr unsigned UTF8_CODE_PAGE = 65001;
    if (code_page == 0 || code_page == UTF8_CODE_PAGE) return std::string(text);
    std::string bytes;
    for (std::size_t pos = 0; pos < text.size();) {
        const cp437::Utf8Character character = cp437::next_utf8(text, pos);
        pos += character.length;
        if (!character.code_point) {
            bytes += '?';
        } else if (*character.code_point < 0x80) {
            bytes += static_cast<char>(*character.code_point);
        } else if (std::string form = terminal_edge::in_code_page(code_page, *character.code_point);
                   !form.empty()) {
            bytes += form;
        } else {
            const std::optional<unsigned char> byte = cp437::from_unicode(*character.code_point);
            bytes += byte ? cp437::stand_in(*byte) : '?';
        }
    }
    return bytes;
}

bool wait_for_bytes(int wait_ms) {
    const terminal_edge::Input input = terminal_edge::wait(wait_ms);
    if (!input.bytes.empty()) byte_keys::arrived(redirected, input.bytes, terminal_edge::now_ms());
    if (input.ended) redirected.ended = true;
    return false;
}

// Started in a window of its own (a double-click, a shortcut, `start`), the console closes with the program:
// a run whose last rows no key wait has shown yet waits for one under them, so that they can be read. From
// cmd or a batch file other processes keep the console, and nothing changes.
void wait_before_window_closes(const screen::Screen& s) {
    if (!unread || !streams.input_terminal || !streams.output_terminal || !terminal_edge::console_alone())
        return;
    screen::Screen shown = s;
    screen::Screen last = s;
    screen::write_text(last, CLOSING_WAIT);
    shadow::Shadow handed;
    shadow::next_frame(handed, shown, true, true);
    present(shadow::next_frame(handed, last, true, false));
    drop_input();
    keys::Key key;
    while (read_console_key(key, -1) && key.empty()) {
    }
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
    if (frame.cleared || !frame.runs.empty()) unread = true;
    terminal_edge::write_cells(frame, glyphs);
}

bool repaint_wanted() {
    return std::exchange(repaint, false);
}

bool read_key(keys::Key& key, int wait_ms) {
    const bool read = streams.input_terminal ? read_console_key(key, wait_ms)
                                             : byte_keys::read_key(redirected, key, wait_ms,
                                                                   terminal_edge::now_ms, wait_for_bytes);
    if (read && !key.empty()) unread = false;
    return read;
}

void write_output(std::string_view text) {
    terminal_edge::write_output(in_code_page(text, terminal_edge::stream_code_page(false)));
}

void write_error(std::string_view text) {
    terminal_edge::write_error(in_code_page(text, terminal_edge::stream_code_page(true)));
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
    if (finished) return;
    wait_before_window_closes(s);
    finished = true;
    transcript_terminal::finish(s, streams.output_terminal, "\r\n");
}

}  // namespace kestrel::terminal
