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
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

std::vector<std::string> environment_of(const Options& options);
[[noreturn]] void run_child(char* const argv[], char* const envp[], const char* directory, int input_read,
                            int output_fd);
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
    for (int fd : {terminal_fd, process_fd, input_fd})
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
    int input[2] = {-1, -1};
    if (options.input_is_pipe && pipe2(input, O_CLOEXEC) != 0) fail("pipe");
    session->input_fd = input[1];
    int output_fd = -1;
    if (!options.output_file.empty()) {
        output_fd = open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (output_fd < 0) {
            if (input[0] >= 0) close(input[0]);
            fail("open output file");
        }
    }

    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.cols);
    session->pid = forkpty(&session->terminal_fd, nullptr, nullptr, &size);
    if (session->pid == 0)
        run_child(argp.data(), envp.data(), options.directory.c_str(), input[0], output_fd);
    const int fork_errno = errno;
    if (input[0] >= 0) close(input[0]);
    if (output_fd >= 0) close(output_fd);
    errno = fork_errno;
    if (session->pid < 0) fail("forkpty");

    // Kept out of every later child, and never blocking a read or a write.
    fcntl(session->terminal_fd, F_SETFD, FD_CLOEXEC);
    fcntl(session->terminal_fd, F_SETFL, fcntl(session->terminal_fd, F_GETFL) | O_NONBLOCK);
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

namespace {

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

// Runs between fork and exec: system calls only, nothing that allocates.
[[noreturn]] void run_child(char* const argv[], char* const envp[], const char* directory, int input_read,
                            int output_fd) {
    if (input_read >= 0) dup2(input_read, STDIN_FILENO);
    if (output_fd >= 0) dup2(output_fd, STDOUT_FILENO);
    close_range(3, ~0U, 0);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(directory) == 0) execve(argv[0], argv, envp);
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
        vterm_input_write(session.vt, buffer, static_cast<std::size_t>(got));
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

// The program leads its own session and process group; whatever it started goes with it. The pid itself is
// signalled too, for a child killed before it has made its group.
void kill_program(Session& session) {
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
