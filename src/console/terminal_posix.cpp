// The console on a POSIX terminal: raw input through termios, drawing the screen model's changed cells with a
// few standard control sequences, reading keys with poll, and giving the terminal back on every way out.
//
// Control sequences sent:
//   ESC [ row ; col H   cursor position
//   ESC [ 2 J           erase the whole screen (after the program's own clears and a resize)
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

#include "console/cp437.h"
#include "console/terminal.h"

namespace kestrel::terminal {

namespace {

constexpr const char* SHOW_CURSOR = "\x1b[?25h";
constexpr const char* HIDE_CURSOR = "\x1b[?25l";
constexpr const char* ERASE_SCREEN = "\x1b[2J";

bool input_tty = false;
bool output_tty = false;
bool utf8 = false;

// The terminal's mode as the program found it; put back by restore().
termios saved_mode{};
bool raw_mode_on = false;
volatile sig_atomic_t finished = 0;
volatile sig_atomic_t resized = 0;

// What the terminal shows now, so that a draw sends only what changed.
std::vector<unsigned char> shown;
bool shown_known = false;  // false until the first erase, and after a resize
bool cursor_shown = true;  // terminals start with the cursor on
int cursor_row = 0;        // where the terminal's cursor is; 0 when not known
int cursor_col = 0;

screen::Screen* last_screen = nullptr;
bool last_cursor_visible = false;

keys::Decoder decoder;
bool input_ended = false;
std::chrono::steady_clock::time_point last_byte_time;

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
    if (output_tty) write_all(STDOUT_FILENO, SHOW_CURSOR, std::strlen(SHOW_CURSOR));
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
    if (utf8) {
        out += cp437::glyph_utf8(byte);
    } else if (byte >= 32 && byte < 127) {
        out += static_cast<char>(byte);
    } else {
        out += byte == 0 ? ' ' : '?';
    }
}

void append_move(std::string& out, int row, int col) {
    if (cursor_row == row && cursor_col == col) return;
    out += "\x1b[" + std::to_string(row) + ';' + std::to_string(col) + 'H';
    cursor_row = row;
    cursor_col = col;
}

// The changed cells, row by row; a short run of unchanged cells between two changes is sent again rather than
// jumped over, as that is shorter than a cursor position.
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
            int last = col;  // the last changed cell of this run
            for (int next = col + 1; next <= s.cols && next - last <= WORTH_A_JUMP; ++next) {
                if (s.cells[base + next - 1] != shown[base + next - 1]) last = next;
            }
            append_move(out, row, col);
            for (int c = col; c <= last; ++c) {
                append_glyph(out, s.cells[base + c - 1]);
                shown[base + c - 1] = s.cells[base + c - 1];
            }
            // After the last column the terminal's cursor waits for a wrap that we never use.
            cursor_col = last == s.cols ? 0 : last + 1;
            if (cursor_col == 0) cursor_row = 0;
            col = last + 1;
        }
    }
}

double quiet_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - last_byte_time)
        .count();
}

// Waits up to `wait_ms` (forever when < 0) for input or a resize; reads what came.
void wait_and_read(int wait_ms) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    timespec timeout{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
    sigset_t during_wait;
    sigprocmask(SIG_SETMASK, nullptr, &during_wait);
    sigdelset(&during_wait, SIGWINCH);
    const int ready = ppoll(&input, 1, wait_ms < 0 ? nullptr : &timeout, &during_wait);
    if (resized) {
        resized = 0;
        shown_known = false;
        if (last_screen != nullptr) draw(*last_screen, last_cursor_visible);
    }
    if (ready <= 0) return;
    char bytes[256];
    const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
        keys::feed(decoder, std::string_view(bytes, static_cast<std::size_t>(count)));
        last_byte_time = std::chrono::steady_clock::now();
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        input_ended = true;
    }
}

}  // namespace

Size start() {
    input_tty = isatty(STDIN_FILENO) == 1;
    output_tty = isatty(STDOUT_FILENO) == 1;
    if (std::setlocale(LC_CTYPE, "") != nullptr) utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C");
    decoder.utf8 = utf8;
    install_signal_handlers();
    if (input_tty) enter_raw_mode();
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
        return;
    }
    std::string cells;
    const bool erase = !shown_known || s.cleared;
    if (erase) {
        cells += ERASE_SCREEN;
        shown.assign(s.cells.size(), ' ');
        shown_known = true;
        s.cleared = false;
    }
    append_changed_cells(cells, s);
    std::string out;
    if (!cells.empty() && cursor_shown) {
        out += HIDE_CURSOR;  // no cursor flickering across the screen while cells are drawn
        cursor_shown = false;
    }
    out += cells;
    out.append(static_cast<std::size_t>(s.bells), '\a');
    s.bells = 0;
    if (cursor_visible) {
        append_move(out, s.row, s.col);
        if (!cursor_shown) out += SHOW_CURSOR;
    } else if (cursor_shown) {
        out += HIDE_CURSOR;
    }
    cursor_shown = cursor_visible;
    write_all(STDOUT_FILENO, out.data(), out.size());
}

bool read_key(keys::Key& key, int wait_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(wait_ms, 0));
    for (;;) {
        const int quiet = input_ended ? keys::ESC_QUIET_MS : static_cast<int>(quiet_ms());
        if (auto taken = keys::take_key(decoder, quiet)) {
            key = *taken;
            return true;
        }
        if (input_ended) return false;
        int timeout = -1;
        if (wait_ms >= 0) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        if (keys::waits_for_more(decoder)) {
            // Wake when the unfinished sequence has been quiet long enough to be final.
            const int until_quiet = std::max(keys::ESC_QUIET_MS - quiet, 1);
            timeout = timeout < 0 ? until_quiet : std::min(timeout, until_quiet);
        }
        if (timeout == 0) {
            wait_and_read(0);
            if (auto taken = keys::take_key(decoder, static_cast<int>(quiet_ms()))) {
                key = *taken;
                return true;
            }
            key.clear();
            return !input_ended;
        }
        wait_and_read(timeout);
    }
}

void drop_input() {
    if (input_tty) tcflush(STDIN_FILENO, TCIFLUSH);
    decoder.pending.clear();
}

void pause_ms(int ms) {
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

void finish(const screen::Screen& s) {
    if (finished) return;
    finished = 1;
    if (!output_tty) {
        std::string text;
        std::size_t kept = 0;  // length of text up to the last row that is not empty
        for (int row = 1; row <= s.rows; ++row) {
            int last = s.cols;
            while (last >= 1 && (screen::cell(s, row, last) == ' ' || screen::cell(s, row, last) == 0))
                --last;
            for (int col = 1; col <= last; ++col)
                append_glyph(text, screen::cell(s, row, col));
            if (last >= 1) {
                text += '\n';
                kept = text.size();
            } else {
                text += '\n';
            }
        }
        text.resize(kept);
        write_all(STDOUT_FILENO, text.data(), text.size());
    }
    restore();
}

void write_raw(std::string_view bytes) {
    write_all(STDOUT_FILENO, bytes.data(), bytes.size());
}

}  // namespace kestrel::terminal
