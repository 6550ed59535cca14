// The terminal figures of the benchmarks. KESTREL runs in a pseudo-terminal rendered by libvterm; this
// prints, one "name value" line each, the bytes it sent to the terminal over a typical run (the drawing, and
// apart from it the fixed mode sequences set at the start and cleared at the end), the distinct
// glyphs that stood on the screen during that run, the bytes that the keys typed at the prompt cost, and the
// CPU time it used while it waited at the question, beside `sleep` waiting as long.
//
//   terminal_bench KESTREL BOARD_DIRECTORY
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "pty_harness.h"

namespace kestrel::bench {

using namespace std::chrono_literals;

constexpr int ROWS = 25;
constexpr int COLS = 80;
const std::string MESSAGE = "hello world";
const std::string TYPED = "the golden haven bbs";  // 20 keys
const std::string QUESTION = "Save Changes (Y/N/Q)? ";
const std::string PROMPT = "New saver line? ";
// The modes the program sets once at the start and clears once at the end, the questions of the cursor's
// style and the terminal's status, and the cursor's shapes (libvterm reports a blinking block, 1), which no
// drawing costs.
const std::vector<std::string> MODE_SEQUENCES = {
    "\x1b[?2004h", "\x1b[?2004l", "\x1b[?1l", "\x1b[4 q",
    "\x1b[2 q",    "\x1b[0 q",    "\x1b[1 q", "\0337\033P$q q\033\\\0338\033[K\033[5n",
};
// Starts measured, each from the program's start until its question shows, the median taken.
constexpr int STARTS = 51;
constexpr auto WAIT = 5000ms;

// Clock ticks of CPU time (user and system) and the times the process was switched out, so far.
struct CpuUse {
    long ticks = 0;
    long switches = 0;
};

void typical_run(const std::string& kestrel, const std::string& board);
void start_times(const std::string& kestrel, const std::string& board);
void keys_at_prompt(const std::string& kestrel, const std::string& board);
void wait_at_question(const std::string& kestrel, const std::string& board);
void wait_in_sleep();

namespace {

std::size_t distinct_cells(const std::string& output);
CpuUse use_over_wait(pty::Session& session, const std::string& name);
CpuUse cpu_use(pid_t pid);
bool asleep_as(pid_t pid, const std::string& name);
pty::Position find_text(const pty::Session& session, const std::string& text);
void require(bool holds, const pty::Session& session, const std::string& what);
void print(const std::string& name, long value);

}  // namespace

// The typical run: directory and message on the command line, the answer y.
void typical_run(const std::string& kestrel, const std::string& board) {
    auto session = pty::start({kestrel, board, MESSAGE});
    require(pty::wait_for_text(*session, 5, 1, QUESTION), *session, "the question");
    pty::send(*session, "y");
    const pty::Exit exit = pty::wait_exit(*session);
    require(exit.code == 0, *session, "exit 0, not " + pty::to_string(exit));
    std::size_t mode_bytes = 0;
    for (const std::string& sequence : MODE_SEQUENCES) {
        for (auto at = session->output.find(sequence); at != std::string::npos;
             at = session->output.find(sequence, at + sequence.size()))
            mode_bytes += sequence.size();
    }
    print("terminal_bytes", static_cast<long>(session->output.size() - mode_bytes));
    print("mode_bytes", static_cast<long>(mode_bytes));
    print("printable_cells", static_cast<long>(distinct_cells(session->output)));
}

// The start as the user waits for it: from the program's start until its question shows and the cursor
// waits after it, under a TERM whose terminal is asked its cursor's style and under one that is not, the two
// taken in turn so that both meet the same load. Microseconds, the median of each.
void start_times(const std::string& kestrel, const std::string& board) {
    const std::string terms[] = {"xterm-256color", "vt220"};
    std::vector<long> times[2];
    for (int i = 0; i < STARTS; ++i) {
        for (int t = 0; t < 2; ++t) {
            pty::Options options;
            options.environment = {{"TERM", terms[t]}};
            const auto begin = std::chrono::steady_clock::now();
            auto session = pty::start({kestrel, board, MESSAGE}, options);
            require(pty::wait_for_cursor(*session, 5, static_cast<int>(QUESTION.size()) + 1), *session,
                    "the question");
            const auto shown = std::chrono::steady_clock::now();
            times[t].push_back(std::chrono::duration_cast<std::chrono::microseconds>(shown - begin).count());
            pty::send(*session, "q");
            require(pty::wait_exit(*session).code == 0, *session, "exit 0");
        }
    }
    for (std::vector<long>& each : times)
        std::sort(each.begin(), each.end());
    print("start_asked_us", times[0][STARTS / 2]);
    print("start_unasked_us", times[1][STARTS / 2]);
}

// Typing at the prompt: every key echoed, the cursor one column on.
void keys_at_prompt(const std::string& kestrel, const std::string& board) {
    auto session = pty::start({kestrel, board});
    require(pty::wait_for(*session, [](const pty::Session& s) { return find_text(s, PROMPT).row != 0; }),
            *session, "the prompt");
    const pty::Position prompt = find_text(*session, PROMPT);
    const int first = prompt.col + static_cast<int>(PROMPT.size());
    require(pty::wait_for_cursor(*session, prompt.row, first), *session, "the cursor after the prompt");
    pty::reset_byte_count(*session);
    for (std::size_t i = 0; i < TYPED.size(); ++i) {
        pty::send(*session, TYPED.substr(i, 1));
        require(pty::wait_for_cursor(*session, prompt.row, first + static_cast<int>(i) + 1), *session,
                "the echo of key " + std::to_string(i + 1));
    }
    print("prompt_keys", static_cast<long>(TYPED.size()));
    print("prompt_bytes", static_cast<long>(pty::byte_count(*session)));
    pty::send(*session, "\r");
    require(pty::wait_for_text(*session, 5, 1, QUESTION), *session, "the question");
    pty::send(*session, "q");
    pty::wait_exit(*session);
}

// Waiting at the question, with the keyboard quiet.
void wait_at_question(const std::string& kestrel, const std::string& board) {
    auto session = pty::start({kestrel, board, MESSAGE});
    require(pty::wait_for_text(*session, 5, 1, QUESTION), *session, "the question");
    const CpuUse use = use_over_wait(*session, "kestrel");
    print("wait_ticks", use.ticks);
    print("wait_switches", use.switches);
    pty::send(*session, "q");
    pty::wait_exit(*session);
}

// The peer: a process that waits by blocking in the kernel, measured over the same window.
void wait_in_sleep() {
    auto session = pty::start({"/bin/sleep", "60"});
    const CpuUse use = use_over_wait(*session, "sleep");
    print("sleep_wait_ticks", use.ticks);
    print("sleep_wait_switches", use.switches);
    print("ticks_per_second", sysconf(_SC_CLK_TCK));
    print("wait_ms", WAIT.count());
}

namespace {

// Every (row, column, glyph) that is not blank at some moment, the output fed to a fresh terminal one byte
// at a time so that no glyph drawn and wiped again goes uncounted.
std::size_t distinct_cells(const std::string& output) {
    VTerm* vt = vterm_new(ROWS, COLS);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    std::set<std::tuple<int, int, std::u32string>> seen;
    for (const char byte : output) {
        vterm_input_write(vt, &byte, 1);
        for (int row = 0; row < ROWS; ++row)
            for (int col = 0; col < COLS; ++col) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
                const std::uint32_t first = cell.chars[0];
                if (first == 0 || first == ' ' || first == static_cast<std::uint32_t>(-1)) continue;
                std::u32string glyph;
                for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
                    glyph += static_cast<char32_t>(cell.chars[i]);
                seen.emplace(row, col, glyph);
            }
    }
    vterm_free(vt);
    return seen.size();
}

// Once the program sleeps in the kernel, the CPU it uses over the wait, the terminal read all along.
CpuUse use_over_wait(pty::Session& session, const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + pty::default_timeout;
    while (!asleep_as(session.pid, name)) {
        if (std::chrono::steady_clock::now() >= deadline) throw std::runtime_error(name + " never slept");
        pty::wait_for(
            session, [](const pty::Session&) { return false; }, 10ms);
    }
    const CpuUse before = cpu_use(session.pid);
    pty::wait_for(
        session, [](const pty::Session&) { return false; }, WAIT);
    const CpuUse after = cpu_use(session.pid);
    return {after.ticks - before.ticks, after.switches - before.switches};
}

CpuUse cpu_use(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/";
    std::ifstream stat(dir + "stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the name, which sits in parentheses: state is the 3rd, utime and stime the 14th and
    // 15th.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::vector<std::string> field(13);
    for (std::string& f : field)
        fields >> f;
    CpuUse use;
    use.ticks = std::stol(field[11]) + std::stol(field[12]);
    std::ifstream status(dir + "status");
    for (std::string name; status >> name;) {
        long count = 0;
        if (name == "voluntary_ctxt_switches:" || name == "nonvoluntary_ctxt_switches:") {
            status >> count;
            use.switches += count;
        }
    }
    return use;
}

// The process runs `name` now (its own program, not the harness's child before exec) and sleeps.
bool asleep_as(pid_t pid, const std::string& name) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/";
    std::string comm;
    std::ifstream(dir + "comm") >> comm;
    std::string line;
    std::getline(std::ifstream(dir + "stat") >> std::ws, line);
    const std::size_t name_end = line.rfind(')');
    return comm == name && name_end != std::string::npos && line.compare(name_end, 3, ") S") == 0;
}

// Where the text starts on the screen; row 0 when it is not there.
pty::Position find_text(const pty::Session& session, const std::string& text) {
    for (int row = 1; row <= ROWS; ++row) {
        const std::size_t col = pty::row_text(session, row, pty::Blanks::keep).find(text);
        if (col != std::string::npos) return {row, static_cast<int>(col) + 1};
    }
    return {};
}

void require(bool holds, const pty::Session& session, const std::string& what) {
    if (!holds) throw std::runtime_error("no " + what + "\n" + pty::dump_screen(session));
}

void print(const std::string& name, long value) {
    std::cout << name << ' ' << value << '\n';
}

}  // namespace
}  // namespace kestrel::bench

int main(int argc, char** argv) {
    using namespace kestrel::bench;
    if (argc != 3) {
        std::cerr << "usage: terminal_bench KESTREL BOARD_DIRECTORY\n";
        return 2;
    }
    try {
        typical_run(argv[1], argv[2]);
        start_times(argv[1], argv[2]);
        keys_at_prompt(argv[1], argv[2]);
        wait_at_question(argv[1], argv[2]);
        wait_in_sleep();
    } catch (const std::exception& error) {
        std::cerr << "terminal_bench: " << error.what() << '\n';
        return 1;
    }
}
