// The end-to-end harness: runs a program in a pseudo-terminal of a fixed size with a fixed environment,
// renders what it sends through a real terminal emulator (libvterm), and lets a test type keys and wait, with
// a deadline, for the screen to show what it expects. Every read polls with a timeout, so nothing here can
// hang.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel::pty {

using std::chrono::milliseconds;
inline constexpr milliseconds default_timeout{5000};

struct Options {
    int rows = 25;
    int cols = 80;
    // Working directory of the program; HOME points there too.
    std::string directory = "/";
    // Added to the fixed environment; a name already there is replaced.
    std::vector<std::pair<std::string, std::string>> environment;
    // Taken out of the fixed environment.
    std::vector<std::string> unset;
    // Standard input is a pipe that `send` writes into and `close_input` ends, instead of the terminal.
    bool input_is_pipe = false;
    // When not empty, standard output goes to this file (created or truncated) instead of the terminal.
    std::string output_file;
    // Standard output is a pipe that the harness reads (output_from_pipe) or closes (close_output_pipe).
    bool output_is_pipe = false;
    // The pipe starts full, so the program's first write to it waits until the harness reads.
    bool output_pipe_full = false;
    // The size the pseudo-terminal reports to the program, when not 0; the emulator stays rows x cols.
    int reported_rows = 0;
    int reported_cols = 0;
    // The program runs as a job of a shell with job control: in a process group of its own, in the
    // foreground, under a parent of the terminal's session, so that SIGTSTP stops it.
    bool job_control = false;
    // The program starts with SIGTSTP ignored, as a shell without job control starts it.
    bool stop_ignored = false;
    // Signals the program starts with ignored, as nohup starts it with SIGHUP ignored and a shell without job
    // control starts a background job with SIGINT and SIGQUIT ignored.
    std::vector<int> ignored_signals;
    // The terminal's character set is ISO 8859-1 rather than UTF-8: each byte it is sent is one character,
    // and what a test types it sends as such bytes.
    bool latin1 = false;
    // The terminal starts non-blocking (O_NONBLOCK on its open file, which every holder shares), as a
    // program that crashed on it may leave it.
    bool nonblocking = false;
};

// How the program ended.
struct Exit {
    int code = -1;                    // its exit status, when it exited
    int signal = 0;                   // the signal that ended it, or 0
    bool killed_at_deadline = false;  // it outlived the deadline and the harness killed it
};

// 1-based, as the program addresses the screen.
struct Position {
    int row = 0;
    int col = 0;
    bool operator==(const Position&) const = default;
};

enum class Blanks { keep, trim };

struct Session {
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();  // kills and reaps a program still running, closes every descriptor

    pid_t pid = -1;
    int terminal_fd = -1;                // the pseudo-terminal's master side
    int process_fd = -1;                 // pidfd: readable once the program has ended
    int input_fd = -1;                   // write end of standard input in pipe mode
    int output_pipe_fd = -1;             // read end of standard output in output pipe mode
    std::size_t output_pipe_filler = 0;  // the bytes that filled it at the start
    std::string piped;                   // read from it so far, the filler first
    bool job_control = false;
    pid_t job = -1;  // the program itself under job control, once known
    bool input_is_pipe = false;
    bool terminal_closed = false;  // every holder of the terminal's slave side has gone
    std::optional<Exit> exit;      // set once the program is reaped

    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    std::string replies;  // the emulator's answers to queries, not yet written back

    bool cursor_visible = true;
    int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;  // as libvterm names the shapes
    bool cursor_blinks = true;
    bool latin1 = false;
    std::string title;
    std::string title_in_progress;
    int bells = 0;
    bool alternate_screen_seen = false;

    std::string output;  // every byte the program sent to the terminal
    std::size_t counted_from = 0;
};

using Predicate = std::function<bool(const Session&)>;

// Starts argv (argv[0] is a path) in a new pseudo-terminal. Throws std::system_error when the system refuses.
std::unique_ptr<Session> start(const std::vector<std::string>& argv, const Options& options = {});

// Types bytes: into the terminal, or into the standard input pipe in pipe mode. False when they could not all
// be written before the timeout.
bool send(Session& session, std::string_view bytes, milliseconds timeout = default_timeout);
// Ends standard input (pipe mode only).
void close_input(Session& session);

// Reads output until the predicate holds or the timeout passes; true when it held.
bool wait_for(Session& session, const Predicate& holds, milliseconds timeout = default_timeout);
// The cells from row, col on show text (one cell per code point).
bool wait_for_text(Session& session, int row, int col, std::string_view text,
                   milliseconds timeout = default_timeout);
bool wait_for_cursor(Session& session, int row, int col, milliseconds timeout = default_timeout);

// Reads the rest of the output and reaps the program; kills it when it outlives the timeout.
Exit wait_exit(Session& session, milliseconds timeout = default_timeout);
// "exit 3", "signal 15", "killed at deadline": for test messages and comparisons.
std::string to_string(const Exit& exit);

std::string row_text(const Session& session, int row, Blanks blanks = Blanks::trim);
std::string cell_text(const Session& session, int row, int col);  // a blank cell reads " "
std::string text_at(const Session& session, int row, int col, int cells);
std::vector<std::string> screen_rows(const Session& session, Blanks blanks = Blanks::trim);
std::string dump_screen(const Session& session);  // numbered rows and the cursor, for failure messages
Position cursor(const Session& session);

// Bytes the program sent since the start or the last reset.
std::size_t byte_count(const Session& session);
void reset_byte_count(Session& session);

// The terminal's mode as the program left it; throws std::system_error when it cannot be read.
termios terminal_mode(const Session& session);
// Resizes the terminal and the emulator; the program receives SIGWINCH.
void resize(Session& session, int rows, int cols);

// Pastes text as the emulator's user would: between the paste marks when the program has asked for them
// (bracketed paste), as plain typing otherwise.
bool paste(Session& session, std::string_view text, milliseconds timeout = default_timeout);
// Whether the emulator would mark a paste now, which the program's last mode sequences decide.
bool paste_marked(Session& session);

// The program itself: the started process, or under job control the job it runs as.
pid_t program_pid(Session& session);
// Waits until the program is stopped (true) or running again (false), the output read meanwhile.
bool wait_stopped(Session& session, bool stopped, milliseconds timeout = default_timeout);
// Waits until the program waits in the kernel at a place whose name (as /proc gives it) ends in `wchan`,
// e.g. "pipe_write", which kernels spell with prefixes of their own.
bool wait_in_kernel(Session& session, std::string_view wchan, milliseconds timeout = default_timeout);
// The most memory the program has held so far (VmHWM), in KiB.
long peak_memory_kib(Session& session);

// What the program wrote to the output pipe so far, after whatever filled it at the start.
std::string output_from_pipe(Session& session, milliseconds timeout = default_timeout);
// Closes the harness's end of the output pipe: the program's next write to it fails.
void close_output_pipe(Session& session);

}  // namespace kestrel::pty
