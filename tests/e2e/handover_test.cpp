// The terminal changing hands: a standard output that closes, a signal while the terminal is given back, a
// stop and a continue at each wait (by signal, by Ctrl-Z, by SIGSTOP), and Ctrl-Z where the shell has no job
// control. Each time the sysop's terminal ends in the mode it was found in, or the dialogue takes it back and
// draws the screen whole.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "board.h"
#include "dialogue.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;
using namespace std::chrono_literals;
using testing::Board;

constexpr tcflag_t COOKED = ICANON | ECHO | ISIG;

bool raw(const pty::Session& session) {
    return (pty::terminal_mode(session).c_lflag & COOKED) == 0;
}

bool cooked(const pty::Session& session) {
    return (pty::terminal_mode(session).c_lflag & COOKED) == COOKED;
}

class Handover : public ::testing::Test {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }

    // The dialogue takes `key`, so that row `row` reads `text`; a SIGTERM then ends it with the terminal
    // given back and the board unchanged.
    void takes_the_key_then_ends(pty::Session& session, pid_t program, const std::string& key, int row,
                                 const std::string& text) {
        pty::send(session, key);
        EXPECT_TRUE(pty::wait_for_text(session, row, 1, text)) << pty::dump_screen(session);
        kill(program, SIGTERM);
        EXPECT_EQ(pty::wait_exit(session).signal, SIGTERM);
        EXPECT_TRUE(cooked(session));
        testing::expect_unchanged(board);
    }

    Board board;
};

// A reader that goes away (`kestrel DIR MSG | true`) stops the transcript; the dialogue goes on on the
// terminal, the answer is written, and the terminal is given back.
TEST_F(Handover, AStandardOutputThatClosesEndsNothingButTheTranscript) {
    pty::Options options = in_directory(board.dir);
    options.output_is_pipe = true;
    auto session = run({board.dir.string(), "hi"}, options);
    pty::close_output_pipe(*session);
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    ASSERT_TRUE(raw(*session));
    pty::send(*session, "y");
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    EXPECT_EQ(pty::row_text(*session, 4), CHANGED) << pty::dump_screen(*session);
    EXPECT_TRUE(cooked(*session));
    EXPECT_TRUE(session->cursor_visible);
    EXPECT_FALSE(pty::paste_marked(*session));
    testing::expect_field(board, fit("HI"));
}

// The screen's text goes to a reader that does not read; a signal then ends the run while the last write
// waits, and the terminal must still come back whole.
class SignalAtTheEnd : public Handover, public ::testing::WithParamInterface<int> {};

TEST_P(SignalAtTheEnd, StillGivesTheTerminalBack) {
    pty::Options options = in_directory(board.dir);
    options.output_is_pipe = true;
    options.output_pipe_full = true;
    auto session = run({board.dir.string(), "hi"}, options);
    ASSERT_TRUE(pty::wait_for(*session, raw));
    pty::send(*session, "y");
    ASSERT_TRUE(pty::wait_in_kernel(*session, "pipe_write"));
    kill(session->pid, GetParam());
    pty::output_from_pipe(*session);
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.signal, GetParam()) << pty::to_string(exit);
    EXPECT_TRUE(cooked(*session));
    testing::expect_field(board, fit("HI"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtTheEnd, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

struct Wait {
    const char* name;
    std::vector<std::string> args;  // after the board's directory, when that is on the command line
    bool board_on_command_line;
    int row;            // where the wait shows itself
    std::string shown;  // from column 1 of that row
    std::string key;    // typed after the continue
    int after_row;      // which then reads
    std::string after;
};

void PrintTo(const Wait& wait, std::ostream* out) {
    *out << wait.name;
}

const Wait AT_DIRECTORY{"directory", {}, false, 1, DIRECTORY_PROMPT, "x", 1, DIRECTORY_PROMPT + "x"};
const Wait AT_NEW_LINE{"new_line", {}, true, 3, NEW_PROMPT, "x", 3, NEW_PROMPT + "x"};
// N asks for the line again, over the candidate's rows.
const Wait AT_QUESTION{"question", {"hi"}, true, 5, QUESTION, "n", 3, NEW_PROMPT};

enum class Stop { sigtstp, ctrl_z, sigstop };

class StopAtWait : public Handover, public ::testing::WithParamInterface<std::tuple<Wait, Stop>> {};

TEST_P(StopAtWait, GivesTheTerminalBackAndTakesItAgainWithTheScreenWhole) {
    const auto& [wait, stop] = GetParam();
    pty::Options options = in_directory(board.dir);
    options.job_control = true;
    std::vector<std::string> args;
    if (wait.board_on_command_line) args.push_back(board.dir.string());
    args.insert(args.end(), wait.args.begin(), wait.args.end());
    auto session = run(args, options);
    ASSERT_TRUE(pty::wait_for_text(*session, wait.row, 1, wait.shown)) << pty::dump_screen(*session);
    ASSERT_TRUE(pty::wait_for(*session, raw));
    ASSERT_TRUE(pty::wait_for_cursor(*session, wait.row, static_cast<int>(wait.shown.size()) + 1));
    const std::vector<std::string> screen = pty::screen_rows(*session);
    const pty::Position at = pty::cursor(*session);
    const termios dialogue_mode = pty::terminal_mode(*session);
    EXPECT_TRUE(pty::paste_marked(*session));

    const pid_t program = pty::program_pid(*session);
    switch (stop) {
        case Stop::sigtstp:
            kill(program, SIGTSTP);
            break;
        case Stop::ctrl_z:
            pty::send(*session, "\x1a");
            break;
        case Stop::sigstop:
            kill(program, SIGSTOP);
            break;
    }
    ASSERT_TRUE(pty::wait_stopped(*session, true)) << pty::dump_screen(*session);
    if (stop == Stop::sigstop) {
        // Nothing of the program ran; the shell puts its own mode on the terminal.
        termios shell_mode = dialogue_mode;
        shell_mode.c_lflag |= COOKED;
        ASSERT_EQ(tcsetattr(session->terminal_fd, TCSANOW, &shell_mode), 0);
    } else {
        // What the program wrote before it stopped may still be on its way to the emulator.
        EXPECT_TRUE(pty::wait_for(*session, [&](const pty::Session& s) {
            return s.cursor_visible && !pty::paste_marked(*session);
        })) << pty::dump_screen(*session);
        EXPECT_TRUE(cooked(*session));
    }
    // The shell's lines over the dialogue.
    const std::string shell = "\x1b[2J\x1b[H[1]+  Stopped   kestrel\r\n$ fg\r\n";
    vterm_input_write(session->vt, shell.data(), shell.size());

    kill(program, SIGCONT);
    ASSERT_TRUE(pty::wait_stopped(*session, false));
    ASSERT_TRUE(pty::wait_for(*session, [&](const pty::Session& s) {
        return pty::screen_rows(s) == screen && pty::cursor(s) == at && pty::paste_marked(*session);
    })) << pty::dump_screen(*session);
    EXPECT_TRUE(raw(*session));
    EXPECT_EQ(session->bells, 0);

    takes_the_key_then_ends(*session, program, wait.key, wait.after_row, wait.after);
}

INSTANTIATE_TEST_SUITE_P(Waits, StopAtWait,
                         ::testing::Combine(::testing::Values(AT_DIRECTORY, AT_NEW_LINE, AT_QUESTION),
                                            ::testing::Values(Stop::sigtstp, Stop::ctrl_z, Stop::sigstop)),
                         [](const auto& info) {
                             const Stop stop = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) +
                                    (stop == Stop::sigtstp  ? "_SIGTSTP"
                                     : stop == Stop::ctrl_z ? "_ctrl_z"
                                                            : "_SIGSTOP");
                         });

// A stop that the program has not taken yet, its restore held up by a terminal whose output is suspended
// (XOFF, a congested link), and the signals that come meanwhile: a continue cancels it, and a stop after
// that continue stands, as the system decides for a stop and a continue that wait.
struct PendingStop {
    const char* name;
    std::vector<int> meanwhile;  // sent after the SIGTSTP, while the restore waits
    bool stopped;
};

void PrintTo(const PendingStop& c, std::ostream* out) {
    *out << c.name;
}

class StopNotYetTaken : public Handover, public ::testing::WithParamInterface<PendingStop> {};

TEST_P(StopNotYetTaken, EndsAsTheLastSignalSays) {
    const PendingStop& c = GetParam();
    pty::Options options = in_directory(board.dir);
    options.job_control = true;
    auto session = run({board.dir.string()}, options);
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    ASSERT_TRUE(pty::wait_for(*session, raw));
    const std::vector<std::string> screen = pty::screen_rows(*session);
    const pid_t program = pty::program_pid(*session);
    const int slave = open(ptsname(session->terminal_fd), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    ASSERT_EQ(tcflow(slave, TCOOFF), 0);

    kill(program, SIGTSTP);
    const bool held_up = pty::wait_in_kernel(*session, "wait_woken");
    for (const int signal_number : c.meanwhile)
        kill(program, signal_number);
    tcflow(slave, TCOON);
    close(slave);
    ASSERT_TRUE(held_up) << "the restore did not wait on the suspended output";

    EXPECT_EQ(pty::wait_stopped(*session, true, 500ms), c.stopped) << pty::dump_screen(*session);
    if (c.stopped) kill(program, SIGCONT);
    ASSERT_TRUE(pty::wait_stopped(*session, false));
    ASSERT_TRUE(pty::wait_for(*session, [&](const pty::Session& s) {
        return pty::screen_rows(s) == screen && raw(s) && pty::paste_marked(*session);
    })) << pty::dump_screen(*session);
    takes_the_key_then_ends(*session, program, "x", 3, NEW_PROMPT + "x");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopNotYetTaken,
                         ::testing::Values(PendingStop{"continued", {SIGCONT}, false},
                                           PendingStop{"continued_and_stopped", {SIGCONT, SIGTSTP}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A flood of stops and continues, as a script or a supervisor may send them, in rounds of a thousand pairs,
// each ending in a continue that finds the dialogue waiting for a key: however they meet the program's own
// stops, the dialogue is left running every time, and takes the next key.
TEST_F(Handover, AFloodOfStopsAndContinuesEndingInAContinueLeavesTheDialogueRunning) {
    pty::Options options = in_directory(board.dir);
    options.job_control = true;
    auto session = run({board.dir.string()}, options);
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    ASSERT_TRUE(pty::wait_for(*session, raw));
    const pid_t program = pty::program_pid(*session);
    const auto never = [](const pty::Session&) { return false; };
    int left_stopped = 0;
    for (int round = 0; round < 200; ++round) {
        for (int pair = 1; pair < 1000; ++pair) {
            kill(program, SIGTSTP);
            kill(program, SIGCONT);
            // The screens drawn after the continues are read, so that the program seldom waits on its output.
            if (pair % 250 == 0) pty::wait_for(*session, never, 1ms);
        }
        ASSERT_TRUE(pty::wait_stopped(*session, false)) << "left stopped in round " << round;
        // Back at its wait for a key, in ppoll (do_sys_poll).
        ASSERT_TRUE(pty::wait_in_kernel(*session, "poll")) << "not back at the wait";
        kill(program, SIGTSTP);
        kill(program, SIGCONT);
        if (pty::wait_stopped(*session, true, 20ms)) {
            ++left_stopped;
            kill(program, SIGCONT);
        }
    }
    EXPECT_EQ(left_stopped, 0) << "of 200 rounds";
    ASSERT_TRUE(pty::wait_for(*session, raw));
    takes_the_key_then_ends(*session, program, "x", 3, NEW_PROMPT + "x");
}

// Started with SIGTSTP ignored, the program cannot be stopped: Ctrl-Z is then a key that a line does not
// take.
TEST_F(Handover, WithoutJobControlCtrlZIsAnUnboundKey) {
    pty::Options options = in_directory(board.dir);
    options.stop_ignored = true;
    auto session = run({board.dir.string()}, options);
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    pty::send(*session, "a\x1a");
    ASSERT_TRUE(pty::wait_for(*session, [](const pty::Session& s) { return s.bells == 1; }))
        << pty::dump_screen(*session);
    EXPECT_FALSE(pty::wait_stopped(*session, true, std::chrono::milliseconds(200)));
    EXPECT_EQ(pty::row_text(*session, 3), NEW_PROMPT + "a");
    EXPECT_TRUE(raw(*session));
    pty::send(*session, "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, "q");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_unchanged(board);
}

}  // namespace
}  // namespace kestrel
