// The console on a POSIX terminal: raw input through termios, drawing the screen model's changed cells with a
// few standard control sequences, reading keys with poll, and giving the terminal back on every way out.
//
// Control sequences sent, each only where it is the shortest way:
//   ESC [ row ; col H   cursor position (ESC [ row H for column 1)
//   ESC [ n A / B       cursor up / down n rows
//   ESC [ n C / D       cursor forward / back n columns
//   CR, LF              column 1; one row down (never from the last row, so nothing scrolls)
//   ESC [ 2 J           erase the whole screen (after the program's own clears and a resize)
//   ESC [ K             erase to the end of the row
//   ESC [ n X           erase n cells from the cursor, which stays
//   ESC [ ? 25 l / h    hide / show the cursor
//   BEL                 the bell
// Nothing else: no alternate screen, no colours, no queries, so the last screen stays after the run.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "console/byte_keys.h"
#include "console/screen_text.h"
#include "console/terminal.h"

namespace kestrel::terminal {

namespace {

constexpr const char* SHOW_CURSOR = "\x1b[?25h";
constexpr const char* HIDE_CURSOR = "\x1b[?25l";
constexpr const char* ERASE_SCREEN = "\x1b[2J";
constexpr std::string_view ERASE_TO_ROW_END = "\x1b[K";

bool input_tty = false;
bool output_tty = false;
bool utf8 = false;
bool newline_returns = false;  // the terminal's output turns a line feed into carriage return and line feed

// The terminal's mode as the program found it; put back by restore().
termios saved_mode{};
bool raw_mode_on = false;
volatile sig_atomic_t finished = 0;
volatile sig_atomic_t resized = 0;

// What the terminal shows now, so that a draw sends only what changed.
std::vector<unsigned char> shown;
bool shown_known = false;                // false until the first erase, and after a resize
volatile sig_atomic_t cursor_shown = 1;  // terminals start with the cursor on
int cursor_row = 0;                      // where the terminal's cursor is; 0 when not known
int cursor_col = 0;

screen::Screen* last_screen = nullptr;
bool last_cursor_visible = false;

byte_keys::Input keyboard;

void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Async-signal-safe: only write and tcsetattr.
void restore() {
    if (output_tty && !cursor_shown) write_all(STDOUT_FILENO, SHOW_CURSOR, std::strlen(SHOW_CURSOR));
    if (raw_mode_on) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_mode);
}

void on_fatal_signal(int signal_number) {
    if (!finished) {
        finished = 1;
        restore();
    }
    // The handler was reset on entry, so this ends the program the way the signal would have.
    raise(signal_number);
}

void on_resize(int) {
    resized = 1;
}

void install_signal_handlers() {
    struct sigaction fatal {};
    fatal.sa_handler = on_fatal_signal;
    fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&fatal.sa_mask);
    for (const int signal_number :
         {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        sigaction(signal_number, &fatal, nullptr);
    }
    struct sigaction resize {};
    resize.sa_handler = on_resize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);
    // Kept blocked but while waiting for input, so a resize is seen exactly at the wait.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGWINCH);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
}

void enter_raw_mode() {
    if (tcgetattr(STDIN_FILENO, &saved_mode) != 0) return;
    termios raw = saved_mode;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_cflag |= CS8;
    // ISIG off: Ctrl-C arrives as a key, as on the DOS console.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSADRAIN, not TCSAFLUSH: keys typed before the program started are answers too.
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) == 0) raw_mode_on = true;
}

Size read_size() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row >= 2 && ws.ws_col >= 1) {
        return Size{ws.ws_row, ws.ws_col};
    }
    return Size{};
}

void append_glyph(std::string& out, unsigned char byte) {
    screen_text::append_glyph(out, byte, utf8);
}

// Moves of the terminal's cursor, the shortest way: a cursor position, or from where the cursor is, the
// cells it passes written again, a carriage return and line feeds, or a relative move. The cursor may wait
// past the last column after a write there (column cols + 1); only a carriage return is sure from there.
// Built by appending: GCC 12 warns falsely (-Wrestrict) on a literal added to a temporary string at -O3.
std::string sequence(std::string_view parameters, char final) {
    std::string text = "\x1b[";
    text += parameters;
    text += final;
    return text;
}

std::string relative(int count, char final) {
    return sequence(count == 1 ? std::string() : std::to_string(count), final);
}

std::string joined(std::string_view first, std::string_view second, std::string_view third = {}) {
    std::string text(first);
    text += second;
    text += third;
    return text;
}

// Along one row, from column `from` (not past the end) to `to`.
std::string along_row(const screen::Screen& s, int row, int from, int to) {
    if (to == from) return {};
    if (to < from) return relative(from - to, 'D');
    const std::string jump = relative(to - from, 'C');
    std::string passing;
    const std::size_t base = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(s.cols);
    for (int c = from; c < to && passing.size() <= jump.size(); ++c) {
        if (s.cells[base + c - 1] != shown[base + c - 1]) return jump;
        append_glyph(passing, s.cells[base + c - 1]);
    }
    return passing.size() <= jump.size() ? passing : jump;
}

void append_move(std::string& out, const screen::Screen& s, int row, int col) {
    if (cursor_row == row && cursor_col == col) return;
    std::string best =
        sequence(col == 1 ? std::to_string(row) : joined(std::to_string(row), ";", std::to_string(col)), 'H');
    const auto consider = [&best](std::string way) {
        if (way.size() < best.size()) best = std::move(way);
    };
    if (cursor_row > 0) {
        // Line feeds below the last row would scroll; the rows moved down to are never past it.
        if (row >= cursor_row && row - cursor_row <= 3) {
            const std::string down(static_cast<std::size_t>(row - cursor_row), '\n');
            consider(
                joined(row > cursor_row && newline_returns ? "" : "\r", down, along_row(s, row, 1, col)));
        }
        if (row < cursor_row)
            consider(joined("\r", relative(cursor_row - row, 'A'), along_row(s, row, 1, col)));
        if (cursor_col <= s.cols) {
            const std::string vertical = row < cursor_row   ? relative(cursor_row - row, 'A')
                                         : row > cursor_row ? relative(row - cursor_row, 'B')
                                                            : std::string();
            consider(joined(vertical, along_row(s, row, cursor_col, col)));
        }
    }
    out += best;
    cursor_row = row;
    cursor_col = col;
}

// The model's row is blank from `col` on for `blanks` cells (to its end, or up to a cell that is not blank),
// and erasing them costs fewer bytes than writing spaces over those of them that changed.
bool worth_erasing(const screen::Screen& s, std::size_t base, int col, int& blanks, bool& to_row_end) {
    blanks = 0;
    int changed_span = 0;
    while (col + blanks <= s.cols && s.cells[base + col + blanks - 1] == ' ') {
        if (shown[base + col + blanks - 1] != ' ') changed_span = blanks + 1;
        ++blanks;
    }
    to_row_end = col + blanks > s.cols;
    const std::size_t erase = to_row_end ? ERASE_TO_ROW_END.size() : relative(blanks, 'X').size();
    return static_cast<int>(erase) < changed_span;
}

// The changed cells, row by row. A run of blanks goes out as an erase when that is shorter; a short run of
// unchanged cells between two changes is sent again rather than jumped over.
void append_changed_cells(std::string& out, const screen::Screen& s) {
    constexpr int WORTH_A_JUMP = 6;
    for (int row = 1; row <= s.rows; ++row) {
        const std::size_t base = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(s.cols);
        int col = 1;
        while (col <= s.cols) {
            if (s.cells[base + col - 1] == shown[base + col - 1]) {
                ++col;
                continue;
            }
            int blanks = 0;
            bool to_row_end = false;
            if (worth_erasing(s, base, col, blanks, to_row_end)) {
                append_move(out, s, row, col);
                out += to_row_end ? std::string(ERASE_TO_ROW_END) : relative(blanks, 'X');
                std::fill_n(shown.begin() + static_cast<std::ptrdiff_t>(base) + col - 1, blanks, ' ');
                col += blanks;
                continue;
            }
            int last = col;  // the last changed cell of this run
            for (int next = col + 1; next <= s.cols && next - last <= WORTH_A_JUMP; ++next) {
                if (s.cells[base + next - 1] == shown[base + next - 1]) continue;
                if (worth_erasing(s, base, next, blanks, to_row_end)) break;
                last = next;
            }
            append_move(out, s, row, col);
            for (int c = col; c <= last; ++c) {
                append_glyph(out, s.cells[base + c - 1]);
                shown[base + c - 1] = s.cells[base + c - 1];
            }
            cursor_col = last + 1;  // cols + 1: waiting for a wrap that never comes
            col = last + 1;
        }
    }
}

// The cursor as the last draw asked for it: at the print position and shown, or hidden.
void append_cursor(std::string& out) {
    if (last_cursor_visible) {
        append_move(out, *last_screen, last_screen->row, last_screen->col);
        if (!cursor_shown) out += SHOW_CURSOR;
        cursor_shown = 1;
    } else if (cursor_shown) {
        out += HIDE_CURSOR;
        cursor_shown = 0;
    }
}

// Sends what the model holds and the terminal does not show yet, and the cursor as last asked for: one
// write, made before the program waits, pauses or ends.
void flush() {
    if (!output_tty || last_screen == nullptr) return;
    screen::Screen& s = *last_screen;
    std::string cells;
    if (!shown_known) cursor_row = 0;  // after a resize the terminal may have moved it
    if (!shown_known || (s.cleared && std::count(shown.begin(), shown.end(), ' ') != std::ssize(shown))) {
        cells += ERASE_SCREEN;
        shown.assign(s.cells.size(), ' ');
        shown_known = true;
    }
    s.cleared = false;
    append_changed_cells(cells, s);
    // A cursor that stays shown is not hidden while the cells are drawn: the few cells of an update go out in
    // one write, and hiding would cost more bytes than the update itself.
    std::string out = cursor_shown && !last_cursor_visible ? HIDE_CURSOR : "";
    if (!out.empty()) cursor_shown = 0;
    out += cells;
    out.append(static_cast<std::size_t>(s.bells), '\a');
    s.bells = 0;
    append_cursor(out);
    write_all(STDOUT_FILENO, out.data(), out.size());
}

}  // namespace

Size start() {
    input_tty = isatty(STDIN_FILENO) == 1;
    output_tty = isatty(STDOUT_FILENO) == 1;
    if (std::setlocale(LC_CTYPE, "") != nullptr) utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C");
    keyboard.decoder.utf8 = utf8;
    install_signal_handlers();
    if (input_tty) enter_raw_mode();
    termios output_mode{};
    if (output_tty && tcgetattr(STDOUT_FILENO, &output_mode) == 0) {
        newline_returns = (output_mode.c_oflag & OPOST) != 0 && (output_mode.c_oflag & ONLCR) != 0;
    }
    return output_tty ? read_size() : Size{};
}

bool utf8_locale() {
    return utf8;
}
bool output_is_terminal() {
    return output_tty;
}
bool input_is_terminal() {
    return input_tty;
}

void draw(screen::Screen& s, bool cursor_visible) {
    last_screen = &s;
    last_cursor_visible = cursor_visible;
    if (!output_tty) {
        s.bells = 0;
        s.cleared = false;
    }
}

bool read_key(keys::Key& key, int wait_ms) {
    return byte_keys::read_key(keyboard, key, wait_ms);
}

void drop_input() {
    if (input_tty) tcflush(STDIN_FILENO, TCIFLUSH);
    keyboard.decoder.pending.clear();
}

void pause_ms(int ms) {
    flush();
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

void finish(const screen::Screen& s) {
    if (finished) return;
    finished = 1;
    if (output_tty) {
        flush();
    } else {
        const std::string text = screen_text::plain_rows(s, utf8, "\n");
        write_all(STDOUT_FILENO, text.data(), text.size());
    }
    restore();
}

void write_raw(std::string_view bytes) {
    write_all(STDOUT_FILENO, bytes.data(), bytes.size());
}

void write_error(std::string_view bytes) {
    write_all(STDERR_FILENO, bytes.data(), bytes.size());
}

}  // namespace kestrel::terminal

namespace kestrel::byte_keys {

// Waits for bytes on standard input, or a resize; reads what came.
void wait_for_bytes(Input& input, int wait_ms) {
    if (wait_ms != 0) terminal::flush();  // the screen as it is to stand during the wait
    pollfd standard_input{STDIN_FILENO, POLLIN, 0};
    timespec timeout{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
    sigset_t during_wait;
    sigprocmask(SIG_SETMASK, nullptr, &during_wait);
    sigdelset(&during_wait, SIGWINCH);
    const int ready = ppoll(&standard_input, 1, wait_ms < 0 ? nullptr : &timeout, &during_wait);
    if (terminal::resized) {
        terminal::resized = 0;
        terminal::shown_known = false;
        terminal::flush();
    }
    if (ready <= 0) return;
    char bytes[256];
    const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
        arrived(input, std::string_view(bytes, static_cast<std::size_t>(count)));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        input.ended = true;
    }
}

}  // namespace kestrel::byte_keys
