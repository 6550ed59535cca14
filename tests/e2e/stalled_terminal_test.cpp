// Terminals that a sysop really meets and that give a program no easy time: one that nobody reads (a stalled
// SSH link), one left non-blocking, and one that is no controlling terminal (under su or setsid). The run
// goes on on each, and a signal that ends it ends it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "dialogue.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;
using namespace std::chrono_literals;
using testing::Board;

// Where the program waits in the kernel, read without reading the terminal.
std::string wait_channel(pid_t pid) {
    char text[64] = {};
    const int fd = open(("/proc/" + std::to_string(pid) + "/wchan").c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd < 0 ? -1 : read(fd, text, sizeof text - 1);
    if (fd >= 0) close(fd);
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "";
}

bool blocked_in_write(const std::string& channel) {
    return channel.find("write") != std::string::npos || channel == "wait_woken";
}

// Resizes the terminal between the DOS screen's size and the largest, each of which draws the screen whole,
// without reading the terminal, until `enough` holds (or for 20 seconds); ends at the DOS screen's size.
void repaint_unread(pty::Session& session, const std::function<bool()>& enough) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!enough() && std::chrono::steady_clock::now() < deadline) {
        pty::resize(session, 256, 512);
        std::this_thread::sleep_for(5ms);
        pty::resize(session, 25, 80);
        std::this_thread::sleep_for(5ms);
    }
}

// The program has ended, seen on its pidfd alone: nothing of the terminal is read meanwhile.
bool ended_unread(const pty::Session& session, std::chrono::milliseconds timeout) {
    pollfd ended{session.process_fd, POLLIN, 0};
    return poll(&ended, 1, static_cast<int>(timeout.count())) == 1;
}

class Stalled : public ::testing::TestWithParam<int> {
  protected:
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

// The terminal's output buffer full and nobody reading: the repaint after a resize to the largest screen
// waits in a write. The signal still ends the program, with the terminal's mode given back and BBS.EXE as
// it was.
TEST_P(Stalled, ASignalEndsTheProgramThoughNobodyReadsTheTerminal) {
    board = testing::make_board(STORED);
    auto session = run({board.dir.string(), "hi"});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    std::string channel;
    repaint_unread(*session, [&] { return blocked_in_write(channel = wait_channel(session->pid)); });
    ASSERT_FALSE(ended_unread(*session, 0ms));
    ASSERT_TRUE(blocked_in_write(channel)) << "not blocked in a write: " << channel;

    ASSERT_EQ(kill(session->pid, GetParam()), 0);
    EXPECT_TRUE(ended_unread(*session, 5s)) << "still running, in " << wait_channel(session->pid);
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.signal, GetParam()) << pty::to_string(exit);
    const termios mode = pty::terminal_mode(*session);
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG), static_cast<tcflag_t>(ICANON | ECHO | ISIG));
    testing::expect_unchanged(board);
}

// SIGALRM as any other, the restore's bound being a timer of its own; SIGRTMAX, that timer's own signal.
INSTANTIATE_TEST_SUITE_P(Signals, Stalled, ::testing::Values(SIGTERM, SIGINT, SIGALRM, SIGRTMAX),
                         [](const auto& info) { return signal_name(info.param); });

// A terminal left non-blocking, read slowly: every frame arrives whole (the repaint of the largest screen
// among them), and so does the restore at the end.
TEST(NonBlocking, EveryFrameAndTheRestoreArriveWhole) {
    Board board = testing::make_board(STORED);
    pty::Options options;
    options.nonblocking = true;
    auto session = run({board.dir.string(), "hi"}, options);
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    // Some hundred repaints not read: many of the program's writes meet a full buffer.
    int repaints = 0;
    repaint_unread(*session, [&] { return ++repaints > 200; });
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, "y");
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    EXPECT_FALSE(pty::paste_marked(*session));
    EXPECT_TRUE(session->cursor_visible);
    testing::expect_field(board, fit("HI"));
    testing::remove_board(board);
}

// Without a controlling terminal (setsid, su): the keys are read and the run goes on as any other, on the
// terminal of standard input and output, or on the input's terminal alone with standard output in a file.
void expect_run_to_the_credits(const std::vector<std::string>& argv, const pty::Options& options,
                               const Board& board) {
    auto session = pty::start(argv, options);
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, "y");
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit) << "\n" << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    testing::expect_field(board, fit("HI"));
}

struct Output {
    const char* name;
    bool to_file;
};

class NoControllingTerminal : public ::testing::TestWithParam<Output> {
  protected:
    void TearDown() override {
        testing::remove_board(board);
        if (!options.output_file.empty()) std::filesystem::remove(options.output_file);
    }
    // The run to the credits, with standard output on the terminal or in a file that gets the transcript.
    void expect_run(const std::vector<std::string>& argv) {
        if (GetParam().to_file)
            options.output_file =
                (board.dir.parent_path() / ("kestrel-transcript-" + std::to_string(getpid()))).string();
        expect_run_to_the_credits(argv, options, board);
        if (GetParam().to_file) {
            EXPECT_NE(testing::read_file(options.output_file).find(CHANGED), std::string::npos);
        }
    }
    Board board;
    pty::Options options;
};

TEST_P(NoControllingTerminal, UnderSetsidTheKeysAreRead) {
    board = testing::make_board(STORED);
    expect_run({"/usr/bin/setsid", "--wait", KESTREL_BINARY, board.dir.string(), "hi"});
}

// util-linux su starts the command in a session of its own; nobody's own shell runs no commands. The
// pseudo-terminal's name is not the user's to open: with standard output in a file, the dialogue is drawn
// through standard input's own descriptor, which the terminal handed over open for writing too.
TEST_P(NoControllingTerminal, UnderSuTheKeysAreRead) {
    if (geteuid() != 0) GTEST_SKIP() << "su to another user needs root";
    board = testing::make_board(STORED);
    ASSERT_EQ(chmod(board.dir.c_str(), 0777), 0);
    ASSERT_EQ(chmod(board.exe.c_str(), 0666), 0);
    expect_run({"/usr/bin/su", "-s", "/bin/sh", "nobody", "-c",
                std::string("exec ") + KESTREL_BINARY + " " + board.dir.string() + " hi"});
}

INSTANTIATE_TEST_SUITE_P(Outputs, NoControllingTerminal,
                         ::testing::Values(Output{"terminal", false}, Output{"file", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel
