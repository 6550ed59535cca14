// The start of a run in a real terminal: the help screen, the command tail split into the board's directory
// and a message, the directory prompt that asks until a directory holds BBS.EXE, and the file found whatever
// the letter case of its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "board.h"
#include "dialogue.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;
using testing::Board;

const std::vector<std::string> HELP = {
    "Use this great utility to change the message",
    "that TriBBS 3.xx displays while in saver mode.",
    "",
    "SYNTAX: KESTREL [Path to BBS.EXE] [Up to 27chrs. for new message]",
    "    EX: KESTREL C:\\TRIBBS <THIS IS THE GOLDEN HAVEN>",
    "",
    "Commands between []'s are optional",
    "and if they  are not  entered then",
    "you will be prompted for them.",
    "",
    "Press any key to continue...",
};

bool bells_and_cursor(pty::Session& session, int bells, int row, int col) {
    return pty::wait_for(session, [&](const pty::Session& s) {
        return s.bells == bells && pty::cursor(s) == pty::Position{row, col};
    });
}

class Start : public ::testing::Test {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

class HelpRequest : public Start, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(HelpRequest, ShowsTheHelpThenTakesTheRequestAsADirectory) {
    auto session = run(GetParam(), in_directory(board.dir));
    ASSERT_TRUE(pty::wait_for_text(*session, 11, 1, HELP.back())) << pty::dump_screen(*session);
    expect_screen(*session, HELP);
    // The print position waits at row 12, column 1, with the cursor hidden as everywhere but at a prompt.
    EXPECT_FALSE(session->cursor_visible);

    pty::send(*session, "x");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 18)) << pty::dump_screen(*session);
    // No directory named "?" or "/?" holds the board: the prompt, without a sound, and the key not typed.
    expect_screen(*session, {overlay(BANNER, 1, DIRECTORY_PROMPT)});
    EXPECT_TRUE(session->cursor_visible);
    EXPECT_EQ(session->bells, 0);

    pty::send(*session, ".\r");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 2), trimmed(OLD_LABEL + STORED));
}

INSTANTIATE_TEST_SUITE_P(Forms, HelpRequest,
                         ::testing::Values(std::vector<std::string>{"?"}, std::vector<std::string>{"/?"}));

struct SurvivingMessage {
    std::vector<std::string> args;
    std::string shown;  // the candidate row after its label
};

void PrintTo(const SurvivingMessage& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.args);
}

class FailedTailDirectory : public Start, public ::testing::WithParamInterface<SurvivingMessage> {};

TEST_P(FailedTailDirectory, AsksForTheDirectoryAndKeepsTheMessage) {
    const SurvivingMessage& c = GetParam();
    auto session = run(c.args, in_directory(board.dir));
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 18)) << pty::dump_screen(*session);
    expect_screen(*session, {overlay(BANNER, 1, DIRECTORY_PROMPT)});

    pty::send(*session, ".\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    expect_screen(*session, {overlay(BANNER, 1, DIRECTORY_PROMPT + "."), OLD_LABEL + STORED, "",
                             NEW_LABEL + fit(c.shown), QUESTION});
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    EXPECT_EQ(session->bells, 0);
    testing::expect_field(board, fit(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Tails, FailedTailDirectory,
    ::testing::Values(
        // "?" with a message is no help request: the directory "?" and a message of two spaces, the words
        // " " and "" joined by one.
        SurvivingMessage{{"?", " ", ""}, "  "},
        // Only "?" or "/?" alone asks for help: these are directories, whole.
        SurvivingMessage{{"   ?", "x"}, "X"},
        SurvivingMessage{{"/? ", "y"}, "Y"},
        SurvivingMessage{{"/no/such/board", "Hello", "World"}, "HELLO WORLD"}));

TEST_F(Start, ThePromptBeepsAtEachBadAnswerAndAsksAgainOverWhatWasTyped) {
    ASSERT_FALSE(std::filesystem::exists("/BBS.EXE")) << "an empty answer would find this board";
    const std::string longer = "/no/such/board/directory/at/all/x";  // 33 bytes: over the banner's start
    const std::string good = board.dir.string() + "/";
    auto session = run({});
    ASSERT_TRUE(bells_and_cursor(*session, 0, 1, 18)) << pty::dump_screen(*session);
    pty::send(*session, longer + "\r");
    ASSERT_TRUE(bells_and_cursor(*session, 1, 1, 18)) << pty::dump_screen(*session);
    const std::string after_longer = overlay(BANNER, 1, DIRECTORY_PROMPT + longer);
    expect_screen(*session, {after_longer});

    // An empty answer tests "/BBS.EXE".
    pty::send(*session, "\r");
    ASSERT_TRUE(bells_and_cursor(*session, 2, 1, 18)) << pty::dump_screen(*session);
    expect_screen(*session, {after_longer});

    pty::send(*session, good + "\r");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    expect_screen(*session,
                  {overlay(after_longer, 1, DIRECTORY_PROMPT + good), OLD_LABEL + STORED, NEW_PROMPT});
    EXPECT_EQ(session->bells, 2);
}

struct BoardPlace {
    std::string dir_suffix;  // after the board's directory on the command line
    const char* file_name;
    std::string message;
    std::string shown;
};

void PrintTo(const BoardPlace& c, std::ostream* out) {
    *out << c.file_name << " with \"" << c.message << '"';
}

class TailDirectory : public ::testing::TestWithParam<BoardPlace> {
  protected:
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

TEST_P(TailDirectory, FindsTheBoardAndShoutsOnlyTheMessage) {
    const BoardPlace& c = GetParam();
    board = testing::make_board(STORED, 140000, c.file_name);
    auto session = run({board.dir.string() + c.dir_suffix, c.message});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", NEW_LABEL + fit(c.shown), QUESTION});
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(board, fit(c.shown));
    // The file found is the one written; no second one is made beside it.
    EXPECT_EQ(std::filesystem::exists(board.dir / "BBS.EXE"), std::string(c.file_name) == "BBS.EXE");
}

INSTANTIATE_TEST_SUITE_P(Places, TailDirectory,
                         ::testing::Values(BoardPlace{"/", "BBS.EXE", "ends in a slash", "ENDS IN A SLASH"},
                                           BoardPlace{"", "bbs.exe", "MiXed Case 1?", "MIXED CASE 1?"},
                                           BoardPlace{"/", "Bbs.eXe", "<the golden haven>",
                                                      "<THE GOLDEN HAVEN>"}));

}  // namespace
}  // namespace kestrel
