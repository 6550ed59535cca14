// The POSIX terminal edge: raw input through termios, the bytes the core rendered written in one write each,
// input waited for with ppoll, and the terminal given back on every way out, a signal's too, with the bytes
// the core handed over at the start. With standard output redirected and the terminal on standard input, the
// dialogue is drawn on /dev/tty, where the sysop is (or, without a controlling terminal, on the input's
// terminal opened by its name), and standard output gets the transcript.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "console/terminal_edge_bytes.h"

namespace kestrel::terminal_edge {

namespace {

// Kept blocked but while waiting for input, so that a resize and a continue are seen exactly at the wait,
// which then ends to draw the screen anew.
constexpr int SIGNALS_OF_THE_WAIT[] = {SIGWINCH, SIGCONT};

// The signals that do not end the program by default (they stop it, continue it or are ignored), those no
// handler can take, and those it meets otherwise: a closed pipe and a file-size limit fail the write instead.
// Every other signal ends the program, after the terminal is given back.
constexpr int NOT_ENDING_SIGNALS[] = {SIGKILL, SIGSTOP, SIGTSTP,  SIGTTIN, SIGTTOU, SIGCONT,
                                      SIGCHLD, SIGURG,  SIGWINCH, SIGPIPE, SIGXFSZ};

// The signals that end the program and were not ignored at the start. Never held while the terminal changes
// hands, which may wait on a terminal that takes no output (a stalled link): they end the program whatever
// it waits on.
sigset_t ending_signals;

// How long the restore on a signal's way out may take before it is given up, on a timer of its own whose
// signal is the last real-time one: an outside SIGALRM is then one more ending signal.
constexpr long RESTORE_BOUND_NS = 500000000;
timer_t restore_timer{};
bool restore_timer_made = false;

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
// A continue came: noted by its handler, acted on by the waiting code.
volatile sig_atomic_t continue_signal = 0;
// SIGTSTP, under job control, is never caught: it stays blocked with its default action, waiting as the
// system keeps it, and the wait sees it waiting through this descriptor (which reads nothing of it). A
// continue that comes after it, at any moment until the stop is taken, discards it as the system discards
// any stop that a continue follows; a stop that was caught would have to be raised anew, and that discards
// a continue that waits.
int stop_fd = -1;
bool continued = false;  // the program went on after a stop and took the terminal back

// The bytes that set and clear the dialogue's modes, and the cursor's state as the last write left it, where
// the signal handlers can read them.
Modes modes;
volatile sig_atomic_t cursor_shown = 1;
volatile sig_atomic_t cursor_shaped = 0;  // a write has changed the cursor's shape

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

// The signals held back while the terminal changes hands, so that a stop or a continue hands it over whole,
// once: all but the ending ones, and those that stop a program in the background from changing the
// terminal's mode, which must stop it still.
sigset_t held_signals() {
    sigset_t held;
    sigfillset(&held);
    sigdelset(&held, SIGTTIN);
    sigdelset(&held, SIGTTOU);
    for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number)
        if (sigismember(&ending_signals, signal_number) == 1) sigdelset(&held, signal_number);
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
    if (!drawn) return;
    char bytes[64];
    std::size_t size = 0;
    for (const std::string_view part :
         {cursor_shaped ? std::string_view(modes.own_shape) : std::string_view(),
          std::string_view(modes.cleared),
          cursor_shown ? std::string_view() : std::string_view(modes.show_cursor)}) {
        if (part.empty() || size + part.size() > sizeof bytes) continue;
        std::memcpy(bytes + size, part.data(), part.size());
        size += part.size();
    }
    write_all(screen_fd, bytes, size);
}

// The modes of the dialogue: raw input, and the core's modes, which the shell of a stop may have changed.
void set_dialogue_modes() {
    if (raw_mode_on) tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode);
    if (drawn) write_all(screen_fd, modes.dialogue);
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
// already back, and the signal ends the program the way it would have (the timer's own signal too, which
// this handler stands in for while the restore runs).
void on_restore_timeout(int) {
    signal(ending_signal, SIG_DFL);
    raise(ending_signal);
    change_mask(SIG_UNBLOCK, ending_signal);
}

void on_fatal_signal(int signal_number) {
    // The restore has a bound: a timer whose signal alone may come while this handler runs.
    ending_signal = signal_number;
    if (restore_timer_made) {
        struct sigaction timeout {};
        timeout.sa_handler = on_restore_timeout;
        sigfillset(&timeout.sa_mask);
        sigaction(SIGRTMAX, &timeout, nullptr);
        const itimerspec bound{{0, 0}, {0, RESTORE_BOUND_NS}};
        timer_settime(restore_timer, 0, &bound, nullptr);
        change_mask(SIG_UNBLOCK, SIGRTMAX);
    }
    give_back(true);
    // The handler was reset on entry; once it returns, the signal ends the program the way it would have.
    raise(signal_number);
}

void on_resize(int) {
    resized = 1;
}

void on_continue(int) {
    continue_signal = 1;
}

// The stop that waits taken, the terminal given back first, the way the signal would have stopped the
// program; the terminal is taken back once it goes on (in an orphaned process group the system does not stop
// it at all).
void take_stop() {
    sigset_t waiting;
    sigpending(&waiting);
    if (sigismember(&waiting, SIGTSTP) != 1) return;  // a continue has discarded it
    {
        const Held held;
        give_back(false);
    }
    // Stops here, unless a continue has discarded the stop meanwhile.
    change_mask(SIG_UNBLOCK, SIGTSTP);
    change_mask(SIG_BLOCK, SIGTSTP);
    // The continue that ended this stop is noted here, so that the next wait does not take it for another.
    change_mask(SIG_UNBLOCK, SIGCONT);
    change_mask(SIG_BLOCK, SIGCONT);
    continue_signal = 0;
    const Held held;
    take_back();
}

// The stop that waits and the continue that the handler noted during the wait, acted on after it.
void act_on_job_signals(bool stop_waits) {
    if (stop_waits) take_stop();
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

// Every signal whose default is to end the program, as no call tells a signal's default: all but those that
// do not end it, the C library's own real-time signals (refused), and a signal ignored at the start
// (nohup's SIGHUP, a background job's SIGINT), which stays ignored.
void install_ending_handlers() {
    struct sigaction fatal {};
    fatal.sa_handler = on_fatal_signal;
    fatal.sa_flags = SA_RESETHAND;
    sigfillset(&fatal.sa_mask);  // no second signal while the terminal is given back
    sigemptyset(&ending_signals);
    for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
        if (std::ranges::find(NOT_ENDING_SIGNALS, signal_number) != std::end(NOT_ENDING_SIGNALS)) continue;
        struct sigaction found {};
        if (sigaction(signal_number, nullptr, &found) != 0 || found.sa_handler == SIG_IGN) continue;
        if (sigaction(signal_number, &fatal, nullptr) == 0) sigaddset(&ending_signals, signal_number);
    }
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGRTMAX;
    restore_timer_made = timer_create(CLOCK_MONOTONIC, &expiry, &restore_timer) == 0;
}

void install_signal_handlers() {
    install_ending_handlers();
    // A closed standard output ends only what is shown, not the program with the terminal still raw.
    signal(SIGPIPE, SIG_IGN);
    struct sigaction go_on {};
    go_on.sa_handler = on_continue;
    go_on.sa_mask = held_signals();
    sigaction(SIGCONT, &go_on, nullptr);
    struct sigaction resize {};
    resize.sa_handler = on_resize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal_number : SIGNALS_OF_THE_WAIT)
        sigaddset(&blocked, signal_number);
    sigaddset(&blocked, SIGTSTP);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    if (job_control) {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        stop_fd = signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK);
    }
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

}  // namespace

Streams find() {
    input_tty = isatty(STDIN_FILENO) == 1;
    output_tty = isatty(STDOUT_FILENO) == 1;
    controlling = input_tty && tcgetsid(STDIN_FILENO) == getsid(0);
    if (input_tty && !output_tty) {
        // The terminal the keys come from; without a controlling terminal there is no /dev/tty to open, and
        // the terminal is opened by its name.
        const char* name = controlling ? "/dev/tty" : ttyname(STDIN_FILENO);
        const int terminal_fd = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
        if (terminal_fd >= 0) {
            screen_fd = terminal_fd;
        } else if (const int access = fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE;
                   access == O_RDWR || access == O_WRONLY) {
            // The name is not this user's to open (after su): the descriptor the terminal handed over is
            // open for writing too. Keys read raw with nothing drawn would be answers given blind.
            screen_fd = STDIN_FILENO;
        }
    }
    drawn = isatty(screen_fd) == 1;
    struct sigaction stop {};
    sigaction(SIGTSTP, nullptr, &stop);
    // Started with SIGTSTP ignored, the shell has no job control.
    job_control = controlling && stop.sa_handler != SIG_IGN;
    Streams streams;
    streams.input_terminal = input_tty;
    streams.output_terminal = output_tty;
    streams.drawn = drawn;
    streams.job_control = job_control;
    termios output_mode{};
    if (drawn && tcgetattr(screen_fd, &output_mode) == 0) {
        streams.newline_returns = (output_mode.c_oflag & OPOST) != 0 && (output_mode.c_oflag & ONLCR) != 0;
    }
    if (drawn) streams.size = read_size();
    return streams;
}

void take(const Modes& dialogue_modes) {
    modes = dialogue_modes;
    install_signal_handlers();
    const Held held;
    given_back = 0;
    if (input_tty) enter_raw_mode();
    if (drawn) write_all(screen_fd, modes.dialogue);
}

void write_screen(std::string_view bytes, bool shown_after, bool shaped) {
    if (!drawn || finished) return;
    // While the bytes go out the cursor may stand either way: a fatal signal then shows it.
    if (!shown_after) cursor_shown = 0;
    if (shaped) cursor_shaped = 1;
    write_all(screen_fd, bytes);
    cursor_shown = shown_after ? 1 : 0;
}

// The signals wait meanwhile: their way out writes these bytes.
void give_back_shape(std::string_view bytes) {
    const Held held;
    modes.own_shape = bytes;
}

Input wait(int wait_ms) {
    timespec timeout{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
    sigset_t during_wait;
    sigprocmask(SIG_SETMASK, nullptr, &during_wait);
    for (const int signal_number : SIGNALS_OF_THE_WAIT)
        sigdelset(&during_wait, signal_number);
    // In the background the terminal's input is the shell's: the job stops as a read would stop it, and the
    // continue that brings it to the foreground takes the terminal back. Where nothing can stop it, the wait
    // is only for a signal.
    if (!in_foreground()) kill(0, SIGTTIN);
    // A descriptor of -1 is left out of the wait.
    pollfd watched[] = {{in_foreground() ? STDIN_FILENO : -1, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    const int ready = ppoll(watched, 2, wait_ms < 0 ? nullptr : &timeout, &during_wait);
    act_on_job_signals(ready > 0 && watched[1].revents != 0);
    Input input;
    if (resized) {
        resized = 0;
        input.resized = true;
        input.size = read_size();
    }
    if (continued) {
        continued = false;
        input.continued = true;
        cursor_shown = 1;  // given back shown
    }
    if (ready <= 0 || watched[0].revents == 0) return input;
    char bytes[256];
    const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
        input.bytes.assign(bytes, static_cast<std::size_t>(count));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        input.ended = true;
    }
    return input;
}

std::int64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void drop_input() {
    if (input_tty) tcflush(STDIN_FILENO, TCIFLUSH);
}

void stop_job() {
    kill(0, SIGTSTP);
}

void pause(int ms) {
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

void give_back() {
    if (finished) return;
    finished = 1;
    const Held held;
    give_back(true);
}

void write_output(std::string_view bytes) {
    output_written = true;
    if (!write_all(STDOUT_FILENO, bytes) && output_error == 0) output_error = errno;
}

void write_error(std::string_view bytes) {
    write_all(STDERR_FILENO, bytes.data(), bytes.size());
}

std::string close_output() {
    // A file system may report a failed write only at the close (NFS, a quota).
    if (output_written && ::close(STDOUT_FILENO) != 0 && output_error == 0) output_error = errno;
    return output_error == 0 ? std::string() : std::string(std::strerror(output_error));
}

}  // namespace kestrel::terminal_edge
