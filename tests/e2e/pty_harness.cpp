// The end-to-end harness: a program in a pseudo-terminal, its output rendered by libvterm, keys typed into
// it. One routine, pump, does all waiting: a single poll over the terminal, the standard input pipe and a
// pidfd of the program, so output is read, replies written back, keys typed and the program reaped without
// ever blocking past a deadline and without fixed sleeps.
#include "pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace kestrel::pty {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* fixed_term = "xterm-256color";
constexpr const char* fixed_lang = "C.UTF-8";
constexpr const char* fixed_path = "/usr/local/bin:/usr/bin:/bin";

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// What the child sets up between fork and exec.
struct ChildSetup {
    const char* directory;
    int input_read;
    int output_fd;
    bool job_control;
    bool stop_ignored;
    sigset_t ignored;
    bool nonblocking;
};

std::vector<std::string> environment_of(const Options& options);
[[noreturn]] void run_child(char* const argv[], char* const envp[], const ChildSetup& setup);
std::size_t fill_pipe(int fd);
void start_emulator(Session& session, int rows, int cols);
bool pump(Session& session, milliseconds wait, std::string_view& typing);
void pump(Session& session, milliseconds wait);
void reap(Session& session, bool block);
void kill_program(Session& session);
milliseconds remaining(Clock::time_point deadline);
void check_cell(const Session& session, int row, int col);
void append_utf8(std::string& text, uint32_t code_point);
std::size_t code_points(std::string_view text);

}  // namespace

Session::~Session() {
    if (pid > 0 && !exit) {
        kill_program(*this);
        reap(*this, true);
    }
    for (int fd : {terminal_fd, process_fd, input_fd, output_pipe_fd})
        if (fd >= 0) close(fd);
    if (vt != nullptr) vterm_free(vt);
}

std::unique_ptr<Session> start(const std::vector<std::string>& argv, const Options& options) {
    if (argv.empty()) throw std::invalid_argument("no program to start");
    // A program that ends while keys are still being typed into its pipe must not take the test with it.
    signal(SIGPIPE, SIG_IGN);

    // Everything the child needs is built before the fork: after it, the child only calls the system.
    std::vector<std::string> environment = environment_of(options);
    std::vector<char*> argp, envp;
    for (const std::string& arg : argv)
        argp.push_back(const_cast<char*>(arg.c_str()));
    argp.push_back(nullptr);
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    auto session = std::make_unique<Session>();
    session->input_is_pipe = options.input_is_pipe;
    session->latin1 = options.latin1;
    int input[2] = {-1, -1};
    if (options.input_is_pipe && pipe2(input, O_CLOEXEC) != 0) fail("pipe");
    session->input_fd = input[1];
    int output_fd = -1;
    if (options.output_is_pipe) {
        int output[2] = {-1, -1};
        if (pipe2(output, O_CLOEXEC) != 0) fail("pipe");
        session->output_pipe_fd = output[0];
        output_fd = output[1];
        if (options.output_pipe_full) session->output_pipe_filler = fill_pipe(output_fd);
    } else if (!options.output_file.empty()) {
        output_fd = open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (output_fd < 0) {
            if (input[0] >= 0) close(input[0]);
            fail("open output file");
        }
    }

    winsize size{};
    size.ws_row =
        static_cast<unsigned short>(options.reported_rows > 0 ? options.reported_rows : options.rows);
    size.ws_col =
        static_cast<unsigned short>(options.reported_cols > 0 ? options.reported_cols : options.cols);
    session->job_control = options.job_control;
    sigset_t ignored;
    sigemptyset(&ignored);
    for (const int signal_number : options.ignored_signals)
        sigaddset(&ignored, signal_number);
    const ChildSetup setup{options.directory.c_str(), input[0], output_fd,          options.job_control,
                           options.stop_ignored,      ignored,  options.nonblocking};
    session->pid = forkpty(&session->terminal_fd, nullptr, nullptr, &size);
    if (session->pid == 0) run_child(argp.data(), envp.data(), setup);
    const int fork_errno = errno;
    if (input[0] >= 0) close(input[0]);
    if (output_fd >= 0) close(output_fd);
    errno = fork_errno;
    if (session->pid < 0) fail("forkpty");

    // Kept out of every later child, and never blocking a read or a write.
    fcntl(session->terminal_fd, F_SETFD, FD_CLOEXEC);
    fcntl(session->terminal_fd, F_SETFL, fcntl(session->terminal_fd, F_GETFL) | O_NONBLOCK);
    if (session->output_pipe_fd >= 0)
        fcntl(session->output_pipe_fd, F_SETFL, fcntl(session->output_pipe_fd, F_GETFL) | O_NONBLOCK);
    if (session->input_fd >= 0)
        fcntl(session->input_fd, F_SETFL, fcntl(session->input_fd, F_GETFL) | O_NONBLOCK);
    // Called directly: this glibc's <sys/pidfd.h> declares pidfd_open without C linkage.
    session->process_fd = static_cast<int>(syscall(SYS_pidfd_open, session->pid, 0));
    if (session->process_fd < 0) fail("pidfd_open");
    start_emulator(*session, options.rows, options.cols);
    return session;
}

bool send(Session& session, std::string_view bytes, milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!bytes.empty()) {
        if (Clock::now() >= deadline) return false;
        if (!pump(session, remaining(deadline), bytes)) return false;
    }
    return true;
}

void close_input(Session& session) {
    if (!session.input_is_pipe) throw std::logic_error("standard input is the terminal, not a pipe");
    if (session.input_fd >= 0) close(session.input_fd);
    session.input_fd = -1;
}

bool wait_for(Session& session, const Predicate& holds, milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (holds(session)) return true;
        // Once the terminal is closed the screen can no longer change.
        if (session.terminal_closed || Clock::now() >= deadline) return false;
        pump(session, remaining(deadline));
    }
}

bool wait_for_text(Session& session, int row, int col, std::string_view text, milliseconds timeout) {
    const int cells = static_cast<int>(code_points(text));
    return wait_for(
        session, [&](const Session& s) { return text_at(s, row, col, cells) == text; }, timeout);
}

bool wait_for_cursor(Session& session, int row, int col, milliseconds timeout) {
    return wait_for(
        session,
        [&](const Session& s) {
            return cursor(s) == Position{row, col};
        },
        timeout);
}

Exit wait_exit(Session& session, milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!(session.exit && session.terminal_closed) && Clock::now() < deadline)
        pump(session, remaining(deadline));
    if (!session.exit) {
        kill_program(session);
        reap(session, true);
        if (!session.exit) session.exit = Exit{};
        session.exit->killed_at_deadline = true;
    }
    return *session.exit;
}

std::string to_string(const Exit& exit) {
    if (exit.killed_at_deadline) return "killed at deadline";
    if (exit.signal != 0) return "signal " + std::to_string(exit.signal);
    return "exit " + std::to_string(exit.code);
}

std::string row_text(const Session& session, int row, Blanks blanks) {
    int rows = 0, cols = 0;
    vterm_get_size(session.vt, &rows, &cols);
    std::string text;
    for (int col = 1; col <= cols; ++col)
        text += cell_text(session, row, col);
    if (blanks == Blanks::trim) text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string cell_text(const Session& session, int row, int col) {
    check_cell(session, row, col);
    VTermScreenCell cell{};
    vterm_screen_get_cell(session.screen, VTermPos{row - 1, col - 1}, &cell);
    if (cell.chars[0] == 0) return " ";
    // The right half of a double-width glyph: the glyph itself was read from the cell before.
    if (cell.chars[0] == static_cast<uint32_t>(-1)) return "";
    std::string text;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
        append_utf8(text, cell.chars[i]);
    return text;
}

std::string text_at(const Session& session, int row, int col, int cells) {
    int rows = 0, cols = 0;
    vterm_get_size(session.vt, &rows, &cols);
    std::string text;
    for (int c = col; c < col + cells && c <= cols; ++c)
        text += cell_text(session, row, c);
    return text;
}

std::vector<std::string> screen_rows(const Session& session, Blanks blanks) {
    int rows = 0, cols = 0;
    vterm_get_size(session.vt, &rows, &cols);
    std::vector<std::string> screen;
    for (int row = 1; row <= rows; ++row)
        screen.push_back(row_text(session, row, blanks));
    return screen;
}

std::string dump_screen(const Session& session) {
    std::string dump;
    int row = 0;
    for (const std::string& text : screen_rows(session)) {
        ++row;
        dump += (row < 10 ? " " : "") + std::to_string(row) + "|" + text + "\n";
    }
    const Position at = cursor(session);
    dump += "cursor at row " + std::to_string(at.row) + ", column " + std::to_string(at.col) +
            (session.cursor_visible ? ", shown\n" : ", hidden\n");
    return dump;
}

Position cursor(const Session& session) {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(session.vt), &pos);
    return Position{pos.row + 1, pos.col + 1};
}

std::size_t byte_count(const Session& session) {
    return session.output.size() - session.counted_from;
}

void reset_byte_count(Session& session) {
    session.counted_from = session.output.size();
}

termios terminal_mode(const Session& session) {
    // On the master side the kernel answers with the slave's mode, which is the one the program sets.
    termios mode{};
    if (tcgetattr(session.terminal_fd, &mode) != 0) fail("tcgetattr");
    return mode;
}

void resize(Session& session, int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (ioctl(session.terminal_fd, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
    vterm_set_size(session.vt, rows, cols);
}

bool paste(Session& session, std::string_view text, milliseconds timeout) {
    // The emulator hands its paste marks over as replies; they go out before and after the text, in order.
    vterm_keyboard_start_paste(session.vt);
    std::string bytes = session.replies;
    session.replies.clear();
    bytes += text;
    vterm_keyboard_end_paste(session.vt);
    bytes += session.replies;
    session.replies.clear();
    return send(session, bytes, timeout);
}

bool paste_marked(Session& session) {
    const std::string before = session.replies;
    vterm_keyboard_start_paste(session.vt);
    vterm_keyboard_end_paste(session.vt);
    const bool marked = session.replies != before;
    session.replies = before;
    return marked;
}

pid_t program_pid(Session& session) {
    if (!session.job_control) return session.pid;
    // The job makes itself the terminal's foreground process group before it runs the program.
    const Clock::time_point deadline = Clock::now() + default_timeout;
    while (session.job <= 0) {
        const pid_t foreground = tcgetpgrp(session.terminal_fd);
        if (foreground > 0 && foreground != session.pid) {
            session.job = foreground;
        } else {
            if (Clock::now() >= deadline) throw std::runtime_error("the job did not start");
            pump(session, milliseconds{5});
        }
    }
    return session.job;
}

bool wait_stopped(Session& session, bool stopped, milliseconds timeout) {
    const std::string stat = "/proc/" + std::to_string(program_pid(session)) + "/stat";
    const auto is_stopped = [&] {
        std::string text(512, '\0');
        const int fd = open(stat.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const ssize_t got = read(fd, text.data(), text.size());
        close(fd);
        // The state follows the command's name in parentheses, which may itself hold any character.
        const std::size_t paren = text.rfind(')', got > 0 ? static_cast<std::size_t>(got) : 0);
        return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'T';
    };
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (is_stopped() == stopped) return true;
        if (Clock::now() >= deadline) return false;
        pump(session, milliseconds{5});
    }
}

bool wait_in_kernel(Session& session, std::string_view wchan, milliseconds timeout) {
    const std::string path = "/proc/" + std::to_string(program_pid(session)) + "/wchan";
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        char text[64] = {};
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = fd < 0 ? -1 : read(fd, text, sizeof text - 1);
        if (fd >= 0) close(fd);
        if (got > 0 && std::string_view(text, static_cast<std::size_t>(got)).ends_with(wchan)) return true;
        if (Clock::now() >= deadline) return false;
        pump(session, milliseconds{5});
    }
}

long peak_memory_kib(Session& session) {
    const std::string path = "/proc/" + std::to_string(program_pid(session)) + "/status";
    std::string text(8192, '\0');
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("open status");
    const ssize_t got = read(fd, text.data(), text.size());
    close(fd);
    const std::size_t at = text.find("VmHWM:");
    if (got <= 0 || at == std::string::npos) throw std::runtime_error("no VmHWM in " + path);
    return std::stol(text.substr(at + 6));
}

std::string output_from_pipe(Session& session, milliseconds timeout) {
    if (session.output_pipe_fd < 0) throw std::logic_error("standard output is no pipe of the harness");
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        char buffer[4096];
        const ssize_t got = read(session.output_pipe_fd, buffer, sizeof buffer);
        if (got > 0) {
            session.piped.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR) || Clock::now() >= deadline) break;
        pump(session, milliseconds{5});
    }
    return session.piped.substr(std::min(session.output_pipe_filler, session.piped.size()));
}

void close_output_pipe(Session& session) {
    if (session.output_pipe_fd >= 0) close(session.output_pipe_fd);
    session.output_pipe_fd = -1;
}

namespace {

// Fills a pipe (made as small as the system allows) so that the next write to it waits; the bytes put in.
std::size_t fill_pipe(int fd) {
    fcntl(fd, F_SETPIPE_SZ, 4096);
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string filler(4096, 'F');
    std::size_t put = 0;
    for (;;) {
        const ssize_t written = write(fd, filler.data(), filler.size());
        if (written <= 0) break;
        put += static_cast<std::size_t>(written);
    }
    fcntl(fd, F_SETFL, flags);
    return put;
}

std::vector<std::string> environment_of(const Options& options) {
    std::vector<std::pair<std::string, std::string>> variables = {
        {"TERM", fixed_term}, {"LANG", fixed_lang}, {"HOME", options.directory}, {"PATH", fixed_path}};
    for (const auto& [name, value] : options.environment) {
        bool replaced = false;
        for (auto& variable : variables)
            if (variable.first == name) {
                variable.second = value;
                replaced = true;
            }
        if (!replaced) variables.emplace_back(name, value);
    }
    std::vector<std::string> environment;
    for (const auto& [name, value] : variables)
        if (std::find(options.unset.begin(), options.unset.end(), name) == options.unset.end())
            environment.push_back(name + "=" + value);
    return environment;
}

void write_text(const char* text) {
    if (write(STDERR_FILENO, text, strlen(text)) < 0) return;
}

// A shell's part in running a job: the job leads a process group of its own, which it makes the terminal's
// foreground group, and the shell waits for it and ends as it ended.
void run_as_job() {
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        // From outside the foreground group, changing it would stop the caller but for this block.
        sigset_t hold, before;
        sigemptyset(&hold);
        sigaddset(&hold, SIGTTOU);
        sigprocmask(SIG_BLOCK, &hold, &before);
        tcsetpgrp(STDIN_FILENO, getpid());
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    if (job < 0) _exit(126);
    setpgid(job, job);
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        kill(getpid(), WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

// Runs between fork and exec: system calls only, nothing that allocates.
[[noreturn]] void run_child(char* const argv[], char* const envp[], const ChildSetup& setup) {
    if (setup.input_read >= 0) dup2(setup.input_read, STDIN_FILENO);
    if (setup.output_fd >= 0) dup2(setup.output_fd, STDOUT_FILENO);
    close_range(3, ~0U, 0);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &default_action, nullptr);
    // A program ended by a signal that dumps core (SIGQUIT, SIGTRAP, SIGXCPU, ...) leaves no core file.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (setup.job_control) run_as_job();
    if (setup.stop_ignored) signal(SIGTSTP, SIG_IGN);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&setup.ignored, sig) == 1) signal(sig, SIG_IGN);
    if (setup.nonblocking) fcntl(STDERR_FILENO, F_SETFL, fcntl(STDERR_FILENO, F_GETFL) | O_NONBLOCK);
    if (chdir(setup.directory) == 0) execve(argv[0], argv, envp);
    const int reason = errno;
    write_text("cannot start ");
    write_text(argv[0]);
    write_text(": ");
    write_text(strerrordesc_np(reason));
    write_text("\r\n");
    _exit(127);
}

void on_reply(const char* bytes, size_t length, void* user) {
    static_cast<Session*>(user)->replies.append(bytes, length);
}

int on_termprop(VTermProp prop, VTermValue* value, void* user) {
    Session& session = *static_cast<Session*>(user);
    switch (prop) {
        case VTERM_PROP_CURSORVISIBLE:
            session.cursor_visible = value->boolean != 0;
            break;
        case VTERM_PROP_CURSORSHAPE:
            session.cursor_shape = value->number;
            break;
        case VTERM_PROP_CURSORBLINK:
            session.cursor_blinks = value->boolean != 0;
            break;
        case VTERM_PROP_ALTSCREEN:
            if (value->boolean) session.alternate_screen_seen = true;
            break;
        case VTERM_PROP_TITLE:
#if VTERM_VERSION_MAJOR > 0 || VTERM_VERSION_MINOR >= 2
            // Newer libvterm hands a title over in fragments.
            if (value->string.initial) session.title_in_progress.clear();
            session.title_in_progress.append(value->string.str, value->string.len);
            if (value->string.final) session.title = session.title_in_progress;
#else
            session.title = value->string;
#endif
            break;
        default:
            break;
    }
    return 1;
}

int on_bell(void* user) {
    ++static_cast<Session*>(user)->bells;
    return 1;
}

// The emulator reports only what the screen cannot show: properties and bells.
VTermScreenCallbacks screen_callbacks() {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = on_termprop;
    callbacks.bell = on_bell;
    return callbacks;
}

void start_emulator(Session& session, int rows, int cols) {
    static const VTermScreenCallbacks callbacks = screen_callbacks();
    session.vt = vterm_new(rows, cols);
    vterm_set_utf8(session.vt, 1);
    vterm_output_set_callback(session.vt, on_reply, &session);
    session.screen = vterm_obtain_screen(session.vt);
    // Without an alternate buffer libvterm would not report a switch to it at all.
    vterm_screen_enable_altscreen(session.screen, 1);
    vterm_screen_set_callbacks(session.screen, &callbacks, &session);
    vterm_screen_reset(session.screen, 1);
}

// Writes what the descriptor takes now; false on an error other than a full buffer.
bool write_some(int fd, std::string_view& bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) return errno == EAGAIN || errno == EINTR;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void read_terminal(Session& session) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(session.terminal_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return;
        // Linux reports EIO once every holder of the slave side has closed it.
        if (got <= 0) {
            session.terminal_closed = true;
            return;
        }
        session.output.append(buffer, static_cast<std::size_t>(got));
        if (session.latin1) {
            // An ISO 8859-1 byte is the code point of its character: the emulator is handed it as UTF-8.
            std::string characters;
            for (ssize_t i = 0; i < got; ++i)
                append_utf8(characters, static_cast<unsigned char>(buffer[i]));
            vterm_input_write(session.vt, characters.data(), characters.size());
        } else {
            vterm_input_write(session.vt, buffer, static_cast<std::size_t>(got));
        }
    }
}

// Waits up to `wait` for the terminal, the program or the input pipe, then handles all that is ready: output
// read and rendered, replies written back, as much of `typing` written as fits, the program reaped once it
// has ended. False when `typing` can no longer be written.
bool pump(Session& session, milliseconds wait, std::string_view& typing) {
    const bool typing_to_pipe = session.input_is_pipe && !typing.empty();
    const bool typing_to_terminal = !session.input_is_pipe && !typing.empty();
    if (typing_to_pipe && session.input_fd < 0) return false;
    if (typing_to_terminal && session.terminal_closed) return false;

    pollfd fds[3];
    nfds_t count = 0;
    pollfd* terminal = nullptr;
    pollfd* process = nullptr;
    pollfd* input = nullptr;
    if (!session.terminal_closed) {
        terminal = &fds[count++];
        const bool writing = typing_to_terminal || !session.replies.empty();
        *terminal = pollfd{session.terminal_fd, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
    }
    if (!session.exit) {
        process = &fds[count++];
        *process = pollfd{session.process_fd, POLLIN, 0};
    }
    if (typing_to_pipe) {
        input = &fds[count++];
        *input = pollfd{session.input_fd, POLLOUT, 0};
    }
    if (count == 0) return true;
    if (poll(fds, count, static_cast<int>(wait.count())) < 0) {
        if (errno == EINTR) return true;
        fail("poll");
    }

    bool typing_ok = true;
    if (terminal != nullptr && (terminal->revents & (POLLIN | POLLHUP | POLLERR))) read_terminal(session);
    if (terminal != nullptr && (terminal->revents & POLLOUT) && !session.terminal_closed) {
        std::string_view replies = session.replies;
        write_some(session.terminal_fd, replies);
        session.replies.erase(0, session.replies.size() - replies.size());
        if (typing_to_terminal) typing_ok = write_some(session.terminal_fd, typing);
    }
    if (input != nullptr && (input->revents & (POLLOUT | POLLERR | POLLHUP)))
        typing_ok = write_some(session.input_fd, typing);
    if (process != nullptr && (process->revents & POLLIN)) reap(session, false);
    return typing_ok;
}

void pump(Session& session, milliseconds wait) {
    std::string_view nothing;
    pump(session, wait, nothing);
}

void reap(Session& session, bool block) {
    int status = 0;
    pid_t got;
    do
        got = waitpid(session.pid, &status, block ? 0 : WNOHANG);
    while (got < 0 && errno == EINTR);
    if (got != session.pid) return;
    Exit exit;
    if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
    session.exit = exit;
}

// The processes `pid` started, and those they started, by their process ids as /proc lists each task's
// children.
std::vector<pid_t> descendants_of(pid_t pid) {
    std::vector<pid_t> found;
    std::vector<pid_t> parents{pid};
    while (!parents.empty()) {
        const std::filesystem::path tasks = "/proc/" + std::to_string(parents.back()) + "/task";
        parents.pop_back();
        std::error_code unreadable;
        for (const auto& task : std::filesystem::directory_iterator(tasks, unreadable)) {
            std::ifstream children(task.path() / "children");
            for (pid_t child = 0; children >> child;) {
                found.push_back(child);
                parents.push_back(child);
            }
        }
    }
    return found;
}

// The program leads its own session and process group; whatever it started goes with it. The pid itself is
// signalled too, for a child killed before it has made its group. What it started in a session of its own
// (setsid, su) is outside that group, and is ended by its process id.
void kill_program(Session& session) {
    for (const pid_t started : descendants_of(session.pid))
        kill(started, SIGKILL);
    // A job has a group of its own, the terminal's foreground one.
    const pid_t foreground = session.terminal_closed ? -1 : tcgetpgrp(session.terminal_fd);
    if (session.job_control && foreground > 0 && foreground != session.pid) kill(-foreground, SIGKILL);
    kill(-session.pid, SIGKILL);
    kill(session.pid, SIGKILL);
}

milliseconds remaining(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : milliseconds{0};
}

void check_cell(const Session& session, int row, int col) {
    int rows = 0, cols = 0;
    vterm_get_size(session.vt, &rows, &cols);
    if (row < 1 || row > rows || col < 1 || col > cols)
        throw std::out_of_range("no cell at row " + std::to_string(row) + ", column " + std::to_string(col));
}

void append_utf8(std::string& text, uint32_t code_point) {
    if (code_point < 0x80) {
        text += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        text += static_cast<char>(0xC0 | (code_point >> 6));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        text += static_cast<char>(0xE0 | (code_point >> 12));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code_point >> 18));
        text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace
}  // namespace kestrel::pty
