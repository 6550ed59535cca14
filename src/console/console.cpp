// The console services over the screen model and the terminal: each operation changes the model only; what
// changed is presented to the terminal before each wait for a key, each pause and at the end.
#include "console/console.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "console/keys.h"
#include "console/line_editor.h"
#include "console/line_wait.h"
#include "console/presentation.h"
#include "console/screen.h"
#include "console/screen_size.h"
#include "console/shadow.h"
#include "console/terminal.h"
#include "console/terminal_edge.h"

namespace kestrel::console {

namespace {

constexpr int OUTPUT_FAILED_STATUS = 1;

screen::Screen the_screen = screen::make_screen(25, 80);
bool started = false;
terminal_edge::Streams streams;  // what the standard streams are, once started
bool cursor_visible = false;
keys::Key waiting_key;  // a key that await_key saw and left for poll_key
shadow::Shadow handed;  // what the terminal was last handed
// The cursor's shape: the mode of the line being edited, an underline elsewhere.
presentation::CursorShape cursor_shape = presentation::CursorShape::underline;

// Hands the terminal what changed since the last present, with the cursor shown when `visible`.
void present(bool visible) {
    presentation::Frame frame = shadow::next_frame(handed, the_screen, visible, terminal::repaint_wanted());
    frame.cursor_shape = cursor_shape;
    terminal::present(frame);
}

// Pasted text types into a line; at every other wait it is no answer.
enum class Paste { types, ignored };

// The screen as it is to stand during the wait, then the next key; false at the end of the input. A wait
// cut short for a repaint presents the whole screen and waits on.
bool wait_for_key(keys::Key& key, bool visible, Paste paste = Paste::ignored) {
    for (;;) {
        present(visible);
        if (!terminal::read_key(key, -1)) return false;
        if (keys::is_pasted(key)) {
            if (paste == Paste::ignored) continue;
            key = keys::as_typed(key);
        }
        if (!key.empty()) return true;
    }
}

// Ends the program when the input ends, as a break would; otherwise the key.
keys::Key next_key_or_break(bool visible, Paste paste = Paste::ignored) {
    if (!waiting_key.empty()) return std::exchange(waiting_key, {});
    keys::Key key;
    if (!wait_for_key(key, visible, paste)) break_program();
    return key;
}

// The report's bytes as a DOS console shows raw output: carriage return to column 1, line feed one row down.
void show_report(std::string_view text) {
    for (const char byte : text) {
        if (byte == '\r') {
            the_screen.col = 1;
            the_screen.waiting_past_end = false;
        } else if (byte == '\n') {
            const int col = the_screen.col;
            const bool waiting = the_screen.waiting_past_end;
            screen::line_end(the_screen);
            the_screen.col = col;
            the_screen.waiting_past_end = waiting;
        } else {
            screen::show_byte(the_screen, static_cast<unsigned char>(byte));
        }
    }
}

}  // namespace

void start() {
    streams = terminal::start();
    const terminal::Size size = screen_size::kept({streams.size.rows, streams.size.cols});
    started = true;
    the_screen = screen::make_screen(size.rows, size.cols);
}

void clear_screen() {
    screen::clear(the_screen);
}

void move_cursor(int row, int col) {
    screen::move_to(the_screen, row, col);
}

void show_cursor(bool visible) {
    cursor_visible = visible;
}

void print_text(std::string_view text) {
    screen::write_text(the_screen, text);
}

void print_line(std::string_view text) {
    screen::write_text(the_screen, text);
    screen::line_end(the_screen);
}

void tab_to(int column) {
    screen::tab_to(the_screen, column);
}

std::string read_line(std::string_view prompt) {
    screen::write_text(the_screen, prompt);
    line_editor::Edit edit = line_editor::begin(the_screen);
    line_wait::edit(edit);
    return edit.line;
}

screen::Screen& line_wait::screen() {
    return the_screen;
}

keys::Key line_wait::next_key(bool insert_mode) {
    cursor_shape = insert_mode ? presentation::CursorShape::block : presentation::CursorShape::underline;
    return next_key_or_break(true, Paste::types);
}

void line_wait::done() {
    cursor_shape = presentation::CursorShape::underline;
}

std::string poll_key() {
    if (!waiting_key.empty()) return std::exchange(waiting_key, {});
    keys::Key key;
    terminal::read_key(key, 0);
    if (keys::is_pasted(key)) key.clear();
    return key;
}

void beep() {
    ++the_screen.bells;
}

std::string wait_key() {
    return next_key_or_break(cursor_visible);
}

bool await_key() {
    if (!waiting_key.empty()) return true;
    return wait_for_key(waiting_key, cursor_visible);
}

void pause(int ms) {
    present(cursor_visible);
    terminal::pause_ms(ms);
}

void discard_typed_ahead() {
    waiting_key.clear();
    terminal::drop_input();
}

void write_report(std::string_view text) {
    if (!started) {
        // No dialogue (--show, --set): the report goes to standard error as lines of this system, without the
        // line end that would end a row of the screen first.
        std::string lines;
        for (const char byte : text.starts_with("\r\n") ? text.substr(2) : text) {
            if (byte != '\r') lines += byte;
        }
        terminal::write_error(lines);
        return;
    }
    if (streams.output_terminal) {
        show_report(text);
        return;
    }
    // Standard output is a file or a pipe: the screen's text goes there first, then the report as it is. A
    // terminal that the dialogue is drawn on shows the report too, on its last screen.
    const screen::Screen before = the_screen;
    if (streams.drawn) {
        show_report(text);
        cursor_visible = true;
        present(cursor_visible);
    }
    terminal::finish(before);
    terminal::write_output(text);
}

bool dialogue_started() {
    return started;
}

bool is_interactive() {
    return started && streams.input_terminal && streams.output_terminal;
}

void write_error_line(std::string_view line) {
    std::string text(line);
    text += '\n';
    terminal::write_error(text);
}

void write_output(std::string_view text) {
    terminal::write_output(text);
}

void break_program() {
    print_line("*Break*");
    print_text("Hit any key to return to system");
    keys::Key key;
    if (waiting_key.empty()) wait_for_key(key, cursor_visible);
    screen::line_end(the_screen);
    end_program(0);
}

void end_program(int status) {
    if (started) {
        cursor_visible = true;
        present(cursor_visible);
        terminal::finish(the_screen);
    }
    const std::string failure = terminal_edge::close_output();
    if (!failure.empty()) {
        write_error_line("kestrel: standard output: " + failure);
        // What --show, --help or --version printed is lost, and a script must not take it as done; the
        // dialogue's status tells what happened to BBS.EXE, whatever became of its transcript.
        if (!started && status == 0) status = OUTPUT_FAILED_STATUS;
    }
    std::exit(status);
}

}  // namespace kestrel::console
