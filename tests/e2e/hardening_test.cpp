// What a hostile board or a rough end cannot do to the sysop's terminal or to BBS.EXE: control sequences in
// the stored line, signals at every wait, the end of a piped input at every wait, and things named BBS.EXE
// that are no file.
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <filesystem>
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
using testing::Board;

constexpr tcflag_t COOKED = ICANON | ECHO | ISIG;

class Hardening : public ::testing::Test {
  protected:
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

TEST_F(Hardening, ControlSequencesInTheStoredLineShowAsGlyphs) {
    // Erase the screen, set the window title, ring the bell.
    const std::string hostile = std::string("\x1b[2J\x1b]0;owned\x07") + " GOLDEN HAVEN";
    ASSERT_EQ(hostile.size(), testing::FIELD_WIDTH);
    board = testing::make_board(hostile);
    const std::string glyphs = "←[2J←]0;owned GOLDEN HAVEN";  // the bell byte rings and takes no column
    auto session = run({board.dir.string()});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + glyphs, NEW_PROMPT});
    EXPECT_EQ(session->bells, 1);

    // The empty answer keeps the line: shown again the same way, and written back byte for byte.
    pty::send(*session, "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + glyphs, NEW_PROMPT, NEW_LABEL + glyphs, QUESTION});
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    EXPECT_EQ(pty::row_text(*session, 1), BANNER);
    EXPECT_EQ(session->title, "");
    EXPECT_EQ(session->bells, 2);
    testing::expect_field(board, hostile);
}

struct Wait {
    const char* name;
    std::vector<std::string> args;  // after the board's directory, when that is on the command line
    bool board_on_command_line;
    std::string input;  // typed before the wait is reached
    int row;            // where the wait shows itself
    std::string shown;  // from column 1 of that row
};

void PrintTo(const Wait& wait, std::ostream* out) {
    *out << wait.name;
}

std::vector<std::string> arguments(const Wait& wait, const Board& board) {
    std::vector<std::string> args;
    if (wait.board_on_command_line) args.push_back(board.dir.string());
    args.insert(args.end(), wait.args.begin(), wait.args.end());
    return args;
}

const Wait HELP_KEY{"help", {"?"}, false, "", 11, "Press any key to continue..."};
const Wait DIRECTORY{"directory", {}, false, "", 1, DIRECTORY_PROMPT};
const Wait NEW_LINE{"new_line", {}, true, "", 3, NEW_PROMPT};
const Wait QUESTION_WAIT{"question", {"hi"}, true, "", 5, QUESTION};

class SignalAtWait : public Hardening, public ::testing::WithParamInterface<std::tuple<Wait, int>> {};

TEST_P(SignalAtWait, GivesTheTerminalBackAndLeavesTheFile) {
    const auto& [wait, signal_number] = GetParam();
    board = testing::make_board(STORED);
    auto session = run(arguments(wait, board));
    ASSERT_TRUE(pty::wait_for_text(*session, wait.row, 1, wait.shown)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::terminal_mode(*session).c_lflag & COOKED, 0u);

    kill(session->pid, signal_number);
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.signal, signal_number) << pty::to_string(exit);
    EXPECT_TRUE(session->cursor_visible);
    EXPECT_EQ(pty::terminal_mode(*session).c_lflag & COOKED, COOKED);
    EXPECT_FALSE(pty::paste_marked(*session));
    // The terminal's own cursor, libvterm's blinking block, after the dialogue's underline.
    EXPECT_EQ(session->cursor_shape, VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_TRUE(session->cursor_blinks);
    testing::expect_unchanged(board);
}

std::string wait_and_signal_name(const ::testing::TestParamInfo<std::tuple<Wait, int>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + signal_name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Waits, SignalAtWait,
                         ::testing::Combine(::testing::Values(HELP_KEY, DIRECTORY, NEW_LINE, QUESTION_WAIT),
                                            ::testing::Values(SIGTERM, SIGHUP)),
                         wait_and_signal_name);

// Every other signal whose default ends a program, the timer's (ALRM from `timeout -s ALRM`), the CPU
// limit's (XCPU from `ulimit -t`) and the real-time ones among them, at the typed line.
INSTANTIATE_TEST_SUITE_P(EndingSignals, SignalAtWait,
                         ::testing::Combine(::testing::Values(NEW_LINE),
                                            ::testing::Values(SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
                                                              SIGPROF, SIGSYS, SIGTRAP, SIGPWR, SIGIO,
                                                              SIGSTKFLT, SIGQUIT, SIGRTMIN, SIGRTMIN + 1,
                                                              SIGRTMAX - 1, SIGRTMAX)),
                         wait_and_signal_name);

class IgnoredAtStart : public Hardening, public ::testing::WithParamInterface<int> {};

// A signal ignored when the program started stays ignored (nohup's SIGHUP, a background job's SIGINT): the
// dialogue goes on, raw, and takes the next key.
TEST_P(IgnoredAtStart, StaysIgnored) {
    board = testing::make_board(STORED);
    pty::Options options;
    options.ignored_signals = {GetParam()};
    auto session = run({board.dir.string()}, options);
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    ASSERT_EQ(kill(session->pid, GetParam()), 0);
    pty::send(*session, "x");
    ASSERT_TRUE(pty::wait_for_text(*session, 3, 1, NEW_PROMPT + "x")) << pty::dump_screen(*session);
    EXPECT_FALSE(has_ended(*session));
    EXPECT_EQ(pty::terminal_mode(*session).c_lflag & COOKED, 0u);
    kill(session->pid, SIGTERM);
    EXPECT_EQ(pty::wait_exit(*session).signal, SIGTERM);
    testing::expect_unchanged(board);
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredAtStart, ::testing::Values(SIGHUP, SIGINT, SIGUSR1),
                         [](const auto& info) { return signal_name(info.param); });

class EndOfInputAtWait : public Hardening, public ::testing::WithParamInterface<Wait> {};

TEST_P(EndOfInputAtWait, EndsTheRunWithStatusZeroAndWritesNothing) {
    const Wait& wait = GetParam();
    board = testing::make_board(STORED);
    pty::Options options = in_directory(board.dir);
    options.input_is_pipe = true;
    auto session = run(arguments(wait, board), options);
    pty::send(*session, wait.input);
    pty::close_input(*session);
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    EXPECT_EQ(pty::text_at(*session, wait.row, 1, static_cast<int>(wait.shown.size())), wait.shown)
        << pty::dump_screen(*session);
    testing::expect_unchanged(board);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, EndOfInputAtWait,
    ::testing::Values(
        HELP_KEY, DIRECTORY,
        Wait{"directory_again", {}, false, "nowhere at all\r", 1, DIRECTORY_PROMPT + "*Break* at all"},
        NEW_LINE, Wait{"new_line_after_n", {"hi"}, true, "n", 3, NEW_PROMPT}, QUESTION_WAIT,
        Wait{"question_after_answer", {}, true, "abc\r", 5, QUESTION}),
    [](const auto& info) { return std::string(info.param.name); });

enum class NoFile { fifo, character_device, directory };

class NotABoard : public Hardening, public ::testing::WithParamInterface<NoFile> {};

TEST_P(NotABoard, IsNotFoundAndThePromptAsksAgain) {
    board = testing::make_board(STORED);
    const std::filesystem::path odd = board.dir / "odd";
    std::filesystem::create_directory(odd);
    switch (GetParam()) {
        case NoFile::fifo:
            ASSERT_EQ(mkfifo((odd / "BBS.EXE").c_str(), 0644), 0);
            break;
        case NoFile::character_device:
            std::filesystem::create_symlink("/dev/zero", odd / "BBS.EXE");
            break;
        case NoFile::directory:
            std::filesystem::create_directory(odd / "BBS.EXE");
            break;
    }
    auto session = run({}, in_directory(board.dir));
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 18)) << pty::dump_screen(*session);
    pty::send(*session, "odd\r");
    ASSERT_TRUE(pty::wait_for(*session, [](const pty::Session& s) {
        return s.bells == 1 && pty::cursor(s) == pty::Position{1, 18};
    })) << pty::dump_screen(*session);

    pty::send(*session, ".\r");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 2), trimmed(OLD_LABEL + STORED));
    EXPECT_EQ(session->bells, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotABoard,
                         ::testing::Values(NoFile::fifo, NoFile::character_device, NoFile::directory),
                         [](const auto& info) {
                             switch (info.param) {
                                 case NoFile::fifo:
                                     return "fifo";
                                 case NoFile::character_device:
                                     return "character_device";
                                 case NoFile::directory:
                                     return "directory";
                             }
                             return "";
                         });

}  // namespace
}  // namespace kestrel
