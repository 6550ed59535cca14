// The console on a POSIX terminal: raw input through termios, the frames the console presents rendered as
// control sequences (console/renderer.h lists them) and written in one write each, keys read with poll, and
// the terminal given back on every way out. With standard output redirected and the terminal on standard
// input, the dialogue is drawn on /dev/tty, where the sysop is, and standard output gets the transcript.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/byte_keys.h"
#include "console/encoding.h"
#include "console/renderer.h"
#include "console/screen_text.h"
#include "console/terminal.h"

namespace kestrel::terminal {

namespace {

constexpr const char* SHOW_CURSOR = "\x1b[?25h";
constexpr int CANNOT_DRAW_STATUS = 2;

bool input_tty = false;
bool output_tty = false;
int screen_fd = STDOUT_FILENO;  // where the dialogue is drawn: standard output, or /dev/tty
bool drawn = false;             // screen_fd is a terminal, so frames go out
bool utf8 = false;

// The terminal's mode as the program found it; put back by restore().
termios saved_mode{};
bool raw_mode_on = false;
volatile sig_atomic_t finished = 0;
volatile sig_atomic_t resized = 0;

// What the terminal shows, so that a frame sends only what changed; the cursor's state copied where the
// signal handler can read it.
renderer::Terminal shown;
volatile sig_atomic_t cursor_shown = 1;
bool repaint = false;  // a resize was seen and the console has not been told yet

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
    if (drawn && !cursor_shown) write_all(screen_fd, SHOW_CURSOR, std::strlen(SHOW_CURSOR));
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
    if (ioctl(screen_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row >= 2 && ws.ws_col >= 1) {
        return Size{ws.ws_row, ws.ws_col};
    }
    return Size{};
}

// Cursor addressing is what the dialogue is drawn with; a terminal that TERM says has none is refused
// before anything is drawn, with the commands that need no terminal named.
void refuse_dumb_terminal() {
    const char* term = std::getenv("TERM");
    if (term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0) return;
    const std::string_view message =
        "kestrel: TERM is unset, empty or dumb: this terminal cannot draw the dialogue\n"
        "Set TERM to the terminal's type, or use --show or --set, which need no terminal.\n";
    write_all(STDERR_FILENO, message.data(), message.size());
    std::exit(CANNOT_DRAW_STATUS);
}

}  // namespace

Size start() {
    input_tty = isatty(STDIN_FILENO) == 1;
    output_tty = isatty(STDOUT_FILENO) == 1;
    if (input_tty && !output_tty) {
        const int terminal_fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (terminal_fd >= 0) screen_fd = terminal_fd;
    }
    drawn = isatty(screen_fd) == 1;
    if (drawn) refuse_dumb_terminal();
    utf8 = encoding::system_encoding() == encoding::Kind::utf8;
    keyboard.decoder.utf8 = utf8;
    shown.utf8 = utf8;
    install_signal_handlers();
    if (input_tty) enter_raw_mode();
    termios output_mode{};
    if (drawn && tcgetattr(screen_fd, &output_mode) == 0) {
        shown.newline_returns = (output_mode.c_oflag & OPOST) != 0 && (output_mode.c_oflag & ONLCR) != 0;
    }
    return drawn ? read_size() : Size{};
}

bool output_is_terminal() {
    return output_tty;
}
bool drawn_on_terminal() {
    return drawn;
}
bool input_is_terminal() {
    return input_tty;
}

void present(const presentation::Frame& frame) {
    if (!drawn || finished) return;
    const std::string bytes = renderer::render(shown, frame);
    // While the bytes go out the cursor may stand either way: a fatal signal then shows it.
    if (!shown.cursor_shown) cursor_shown = 0;
    write_all(screen_fd, bytes.data(), bytes.size());
    cursor_shown = shown.cursor_shown ? 1 : 0;
}

bool repaint_wanted() {
    const bool wanted = repaint;
    repaint = false;
    return wanted;
}

bool read_key(keys::Key& key, int wait_ms) {
    return byte_keys::read_key(keyboard, key, wait_ms);
}

void drop_input() {
    if (input_tty) tcflush(STDIN_FILENO, TCIFLUSH);
    keyboard.decoder.pending.clear();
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

void write_output(std::string_view bytes) {
    write_all(STDOUT_FILENO, bytes.data(), bytes.size());
}

}  // namespace kestrel::terminal

namespace kestrel::byte_keys {

// Waits for bytes on standard input, or a resize; reads what came.
void wait_for_bytes(Input& input, int wait_ms) {
    pollfd standard_input{STDIN_FILENO, POLLIN, 0};
    timespec timeout{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
    sigset_t during_wait;
    sigprocmask(SIG_SETMASK, nullptr, &during_wait);
    sigdelset(&during_wait, SIGWINCH);
    const int ready = ppoll(&standard_input, 1, wait_ms < 0 ? nullptr : &timeout, &during_wait);
    if (terminal::resized) {
        // The terminal may have moved or dropped what it showed.
        terminal::resized = 0;
        renderer::forget(terminal::shown);
        terminal::repaint = true;
        input.cut_short = true;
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
