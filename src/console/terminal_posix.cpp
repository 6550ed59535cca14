// The console on a POSIX terminal: raw input through termios, the frames the console presents rendered as
// control sequences (console/renderer.h lists them) and written in one write each, keys read with poll, and
// the terminal given back on every way out. With standard output redirected and the terminal on standard
// input, the dialogue is drawn on /dev/tty, where the sysop is (or, without a controlling terminal, on the
// input's terminal opened by its name), and standard output gets the transcript.
// Given back, the terminal also gets its own cursor shape again once a frame has shaped the cursor.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/byte_keys.h"
#include "console/cp437.h"
#include "console/encoding.h"
#include "console/renderer.h"
#include "console/screen_text.h"
#include "console/term_variable.h"
#include "console/terminal.h"

namespace kestrel::terminal {

namespace {

using renderer::SHOW_CURSOR;

// Kept blocked but while waiting for input, so that a resize, a stop and a continue are seen exactly at the
// wait, which then ends to draw the screen anew.
constexpr int SIGNALS_OF_THE_WAIT[] = {SIGWINCH, SIGTSTP, SIGCONT};

// The signals that end the program, each after the terminal is given back. Never held while the terminal
// changes hands, which may wait on a terminal that takes no output (a stalled link): they end the program
// whatever it waits on.
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// How long the restore on a signal's way out may take before it is given up.
constexpr suseconds_t RESTORE_BOUND_US = 500000;

bool input_tty = false;
bool output_tty = false;
// The terminal on standard input is the session's controlling one. Without (started under su or setsid)
// nothing stops or continues the program through it, and it has no foreground or background.
bool controlling = false;
int screen_fd = STDOUT_FILENO;  // where the dialogue is drawn: standard output, or the input's terminal
bool drawn = false;             // screen_fd is a terminal, so frames go out
// The shell has job control (it did not start the program with SIGTSTP ignored) and the terminal is the
// controlling one: Ctrl-Z suspends.
bool job_control = false;

// The terminal's mode as the program found it, and the raw mode of the dialogue.
termios saved_mode{};
termios raw_mode{};
bool raw_mode_on = false;
// The terminal is back as it was found (or was never taken); set once its mode is back.
volatile sig_atomic_t given_back = 1;
volatile sig_atomic_t ending_signal = 0;  // the signal whose handler is giving the terminal back
volatile sig_atomic_t finished = 0;
volatile sig_atomic_t resized = 0;
// A stop signal came (its number) or a continue: noted by the handlers, acted on by the waiting code.
volatile sig_atomic_t stop_signal = 0;
volatile sig_atomic_t continue_signal = 0;
bool continued = false;  // the program went on after a stop and took the terminal back

// What the terminal shows, so that a frame sends only what changed; the cursor's state copied where the
// signal handlers can read it.
renderer::Terminal shown;
volatile sig_atomic_t cursor_shown = 1;
bool repaint = false;  // the screen is to be drawn whole and the console has not been told yet
volatile sig_atomic_t cursor_shaped = 0;  // a frame has changed the cursor's shape
std::string_view own_shape;               // the sequence that gives the terminal its own shape back

byte_keys::Input keyboard;
// Under a multibyte locale other than UTF-8, typed characters go to the key decoder as UTF-8; these are the
// bytes of one that a read cut off.
bool typed_multibyte = false;
std::string typed_cut_off;

// False, with errno set, when the bytes could not all be written: a closed pipe or a lost terminal, where
// what was to be shown goes nowhere, or a full disk under standard output.
// A terminal left non-blocking (O_NONBLOCK, by a program that crashed on it) is waited for: nothing drawn is
// dropped. Async-signal-safe.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
            pollfd writable{fd, POLLOUT, 0};
            if (poll(&writable, 1, -1) < 0 && errno != EINTR) return false;
            continue;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool write_all(int fd, std::string_view bytes) {
    return write_all(fd, bytes.data(), bytes.size());
}

// Standard output as a script reads it (--show, --help, --version, the transcript): written at all, and the
// first error a write to it met.
bool output_written = false;
int output_error = 0;

void write_standard_output(std::string_view bytes) {
    output_written = true;
    if (!write_all(STDOUT_FILENO, bytes) && output_error == 0) output_error = errno;
}

// The signals held back while the terminal changes hands, so that a stop or a continue hands it over whole,
// once: all but the ending ones, and those that stop a program in the background from changing the
// terminal's mode, which must stop it still.
sigset_t held_signals() {
    sigset_t held;
    sigfillset(&held);
    sigdelset(&held, SIGTTIN);
    sigdelset(&held, SIGTTOU);
    for (const int signal_number : ENDING_SIGNALS)
        sigdelset(&held, signal_number);
    return held;
}

struct Held {
    sigset_t before;
    Held() {
        const sigset_t held = held_signals();
        sigprocmask(SIG_BLOCK, &held, &before);
    }
    ~Held() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// The terminal as it was found: the mode put back, then the modes the dialogue set cleared and the cursor
// shown. Async-signal-safe (write, tcflush and tcsetattr only). The mode goes back first and without waiting
// for the output to drain (TCSANOW), so that an ending signal that comes while the bytes wait on the terminal
// finds it given back and ends the program; the bytes are then given up.
void give_back(bool drop_typed_ahead) {
    if (given_back) return;
    if (raw_mode_on) {
        if (drop_typed_ahead) tcflush(STDIN_FILENO, TCIFLUSH);
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    }
    given_back = 1;
    if (drawn) {
        char bytes[32];
        std::size_t size = 0;
        for (const std::string_view part : {cursor_shaped ? own_shape : std::string_view(),
                                            input_tty ? renderer::BRACKETED_PASTE_OFF : std::string_view(),
                                            cursor_shown ? std::string_view() : SHOW_CURSOR}) {
            if (part.empty()) continue;
            std::memcpy(bytes + size, part.data(), part.size());
            size += part.size();
        }
        write_all(screen_fd, bytes, size);
    }
}

// The modes of the dialogue: raw input, and pasted text marked as such; and the arrows in normal cursor-key
// mode again, which the shell of a stop may have changed.
void set_dialogue_modes() {
    if (raw_mode_on) tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode);
    if (drawn && input_tty) write_all(screen_fd, renderer::BRACKETED_PASTE_ON);
    if (drawn) write_all(screen_fd, renderer::NORMAL_CURSOR_KEYS);
}

// Whether the program may use the terminal now: always, but where it is a controlling terminal whose
// foreground is another process group.
bool in_foreground() {
    return !input_tty || !controlling || tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// The terminal taken back after a stop, and the screen to be drawn whole. Called with the held signals
// blocked. A program continued in the background leaves the terminal alone until it is brought to the
// foreground again (and continued once more).
void take_back() {
    if (finished || !given_back) return;
    if (!in_foreground()) return;
    given_back = 0;
    set_dialogue_modes();
    continued = true;
}

// Blocks or unblocks one signal. Async-signal-safe.
void change_mask(int how, int signal_number) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal_number);
    sigprocmask(how, &one, nullptr);
}

// The restore on a signal's way out did not get out in time (nobody reads the terminal): given up, the mode
// already back, and the signal ends the program the way it would have.
void on_restore_timeout(int) {
    raise(ending_signal);
    change_mask(SIG_UNBLOCK, ending_signal);
}

void on_fatal_signal(int signal_number) {
    // The restore has a bound: a timer whose signal alone may come while this handler runs.
    ending_signal = signal_number;
    struct sigaction timeout {};
    timeout.sa_handler = on_restore_timeout;
    sigfillset(&timeout.sa_mask);
    sigaction(SIGALRM, &timeout, nullptr);
    const itimerval bound{{0, 0}, {0, RESTORE_BOUND_US}};
    setitimer(ITIMER_REAL, &bound, nullptr);
    change_mask(SIG_UNBLOCK, SIGALRM);
    give_back(true);
    // The handler was reset on entry; once it returns, the signal ends the program the way it would have.
    raise(signal_number);
}

void on_resize(int) {
    resized = 1;
}

void on_stop(int signal_number) {
    stop_signal = signal_number;
}

void on_continue(int) {
    continue_signal = 1;
}

// The terminal given back, then the program stopped the way the signal would have stopped it; the terminal
// is taken back once it goes on (in an orphaned process group the system does not stop it at all).
void stop_for(int signal_number) {
    {
        const Held held;
        give_back(false);
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigaction(signal_number, &action, nullptr);
    change_mask(SIG_UNBLOCK, signal_number);
    raise(signal_number);
    change_mask(SIG_BLOCK, signal_number);
    action.sa_handler = on_stop;
    action.sa_mask = held_signals();
    sigaction(signal_number, &action, nullptr);
    // The continue that ended this stop is noted here, so that the next wait does not take it for another.
    change_mask(SIG_UNBLOCK, SIGCONT);
    change_mask(SIG_BLOCK, SIGCONT);
    continue_signal = 0;
    const Held held;
    take_back();
}

// The stop and the continue that the handlers noted during the wait, acted on after it.
void act_on_job_signals() {
    if (stop_signal != 0) {
        const int signal_number = stop_signal;
        stop_signal = 0;
        stop_for(signal_number);
    }
    if (continue_signal == 0) return;
    continue_signal = 0;
    const Held held;
    if (given_back) {
        take_back();
    } else if (!finished) {
        // Continued after a stop that no handler saw (SIGSTOP): the shell may have set its own modes.
        set_dialogue_modes();
        continued = true;
    }
}

void install_signal_handlers() {
    struct sigaction fatal {};
    fatal.sa_handler = on_fatal_signal;
    fatal.sa_flags = SA_RESETHAND;
    sigfillset(&fatal.sa_mask);  // no second signal while the terminal is given back
    for (const int signal_number : ENDING_SIGNALS)
        sigaction(signal_number, &fatal, nullptr);
    // A closed standard output ends only what is shown, not the program with the terminal still raw.
    signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    sigaction(SIGTSTP, nullptr, &stop);
    job_control = controlling && stop.sa_handler != SIG_IGN;
    stop.sa_handler = on_stop;
    stop.sa_flags = 0;
    stop.sa_mask = held_signals();
    if (job_control) sigaction(SIGTSTP, &stop, nullptr);
    struct sigaction go_on = stop;
    go_on.sa_handler = on_continue;
    sigaction(SIGCONT, &go_on, nullptr);
    struct sigaction resize {};
    resize.sa_handler = on_resize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal_number : SIGNALS_OF_THE_WAIT)
        sigaddset(&blocked, signal_number);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
}

void enter_raw_mode() {
    if (tcgetattr(STDIN_FILENO, &saved_mode) != 0) return;
    raw_mode = saved_mode;
    raw_mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw_mode.c_cflag |= CS8;
    // ISIG off: Ctrl-C arrives as a key, as on the DOS console.
    raw_mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw_mode.c_cc[VMIN] = 1;
    raw_mode.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: keys typed before the program started are answers too; nor waiting for output
    // that a stalled terminal never drains. Marked on first, so that a signal in between gives it back.
    raw_mode_on = true;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) != 0) raw_mode_on = false;
}

// The terminal's size as it tells it, 0 for a side it does not know.
Size read_size() {
    winsize ws{};
    if (ioctl(screen_fd, TIOCGWINSZ, &ws) != 0) return Size{};
    return Size{ws.ws_row, ws.ws_col};
}

// A descriptor 0, 1 or 2 that is closed would be the number of the next file opened, BBS.EXE among them, and
// what the program writes to standard output or error would go into it. Each is opened on /dev/null first.
void claim_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one, as those below it are open.
        if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0) ::open("/", O_PATH);
    }
}

// Done before main, so that it precedes every open of the program whatever it runs, also a command that needs
// no terminal and never starts the console. A file-size limit then fails the write, which the target reports
// as a full disk, in every mode, instead of ending the program unreported.
[[maybe_unused]] const bool prepared_before_main = [] {
    claim_standard_descriptors();
    signal(SIGXFSZ, SIG_IGN);
    return true;
}();

// After a resize or a stop: the terminal shows what the frames ask for no more, and the next one draws every
// cell, clipped to the terminal's size now.
void notice_signals() {
    if (resized) {
        resized = 0;
        // The window as it is, however small; a side it does not tell shows the whole screen.
        winsize ws{};
        if (ioctl(screen_fd, TIOCGWINSZ, &ws) != 0) ws = winsize{};
        shown.view_rows = ws.ws_row;
        shown.view_cols = ws.ws_col;
        renderer::forget(shown);
        repaint = true;
    }
    if (continued) {
        continued = false;
        renderer::forget(shown);
        shown.cursor_shown = true;  // given back shown, in the terminal's own shape
        shown.shape_shown.reset();
        cursor_shown = 1;
        repaint = true;
    }
}

// Typed bytes of the locale's multibyte encoding as UTF-8, through the C library's converter; bytes that form
// no character become one that code page 437 lacks, which the line refuses. ASCII is itself, which keeps
// every control sequence as it came.
std::string typed_as_utf8(std::string_view bytes) {
    constexpr std::string_view NO_CHARACTER = "\xEF\xBF\xBD";  // U+FFFD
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
        const auto byte = character.code_point ? cp437::from_unicode(*character.code_point) : std::nullopt;
        utf8 += byte ? cp437::glyph_utf8(*byte) : std::string(NO_CHARACTER);
        pos += character.length;
    }
    typed_cut_off.erase(0, pos);
    return utf8;
}

}  // namespace

Size start() {
    input_tty = isatty(STDIN_FILENO) == 1;
    output_tty = isatty(STDOUT_FILENO) == 1;
    controlling = input_tty && tcgetsid(STDIN_FILENO) == getsid(0);
    if (input_tty && !output_tty) {
        // The terminal the keys come from; without a controlling terminal there is no /dev/tty to open, and
        // the terminal is opened by its name.
        const char* name = controlling ? "/dev/tty" : ttyname(STDIN_FILENO);
        const int terminal_fd = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
        if (terminal_fd >= 0) screen_fd = terminal_fd;
    }
    drawn = isatty(screen_fd) == 1;
    const char* term_variable = std::getenv("TERM");
    const std::string_view term = term_variable != nullptr ? term_variable : "";
    // Refused before anything is drawn.
    if (drawn && !term_variable::can_draw(term)) {
        write_all(STDERR_FILENO, term_variable::CANNOT_DRAW);
        std::exit(term_variable::CANNOT_DRAW_STATUS);
    }
    const encoding::Conversion& conversion = encoding::system_conversion();
    typed_multibyte = conversion.kind == encoding::Kind::multibyte;
    keyboard.decoder.utf8 = conversion.kind == encoding::Kind::utf8 || typed_multibyte;
    if (conversion.kind == encoding::Kind::single_byte) keyboard.decoder.single_byte = conversion.stored;
    shown.glyphs = &conversion.shown;
    shown.shape_form = term_variable::shape_form(term);
    own_shape = renderer::own_shape(shown.shape_form);
    install_signal_handlers();
    {
        const Held held;
        given_back = 0;
        if (input_tty) enter_raw_mode();
        if (drawn && input_tty) write_all(screen_fd, renderer::BRACKETED_PASTE_ON);
        if (drawn) write_all(screen_fd, renderer::NORMAL_CURSOR_KEYS);
    }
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
    if (shown.shape_shown) cursor_shaped = 1;
    write_all(screen_fd, bytes);
    cursor_shown = shown.cursor_shown ? 1 : 0;
}

bool repaint_wanted() {
    notice_signals();
    const bool wanted = repaint;
    repaint = false;
    return wanted;
}

bool read_key(keys::Key& key, int wait_ms) {
    if (!byte_keys::read_key(keyboard, key, wait_ms)) return false;
    if (job_control && key == keys::ordinary(keys::CTRL_Z)) {
        // Suspends as the terminal itself would if its Ctrl-Z were not a key: the whole job stops. The
        // wait then ends so that the screen is drawn whole again.
        key.clear();
        kill(0, SIGTSTP);
    }
    return true;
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
        // Written before the signals are held: a reader that never reads must not keep a signal from
        // ending the run.
        write_standard_output(screen_text::plain_rows(s, encoding::system_conversion().shown, "\n"));
    }
    const Held held;
    give_back(true);
}

void write_raw(std::string_view bytes) {
    write_standard_output(bytes);
}

void write_error(std::string_view bytes) {
    write_all(STDERR_FILENO, bytes.data(), bytes.size());
}

void write_output(std::string_view bytes) {
    write_standard_output(bytes);
}

std::string close_output() {
    // A file system may report a failed write only at the close (NFS, a quota).
    if (output_written && ::close(STDOUT_FILENO) != 0 && output_error == 0) output_error = errno;
    return output_error == 0 ? std::string() : std::string(std::strerror(output_error));
}

}  // namespace kestrel::terminal

namespace kestrel::byte_keys {

// Waits for bytes on standard input, or a resize; reads what came.
void wait_for_bytes(Input& input, int wait_ms) {
    pollfd standard_input{STDIN_FILENO, POLLIN, 0};
    timespec timeout{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
    sigset_t during_wait;
    sigprocmask(SIG_SETMASK, nullptr, &during_wait);
    for (const int signal_number : terminal::SIGNALS_OF_THE_WAIT)
        sigdelset(&during_wait, signal_number);
    // In the background the terminal's input is the shell's: the job stops as a read would stop it, and the
    // continue that brings it to the foreground takes the terminal back. Where nothing can stop it, the wait
    // is only for a signal.
    if (!terminal::in_foreground()) kill(0, SIGTTIN);
    const bool foreground = terminal::in_foreground();
    const int ready =
        ppoll(&standard_input, foreground ? 1 : 0, wait_ms < 0 ? nullptr : &timeout, &during_wait);
    terminal::act_on_job_signals();
    terminal::notice_signals();
    if (terminal::repaint) input.cut_short = true;
    if (ready <= 0) return;
    char bytes[256];
    const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
        const std::string_view got(bytes, static_cast<std::size_t>(count));
        arrived(input, terminal::typed_multibyte ? terminal::typed_as_utf8(got) : std::string(got));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        input.ended = true;
    }
}

}  // namespace kestrel::byte_keys
