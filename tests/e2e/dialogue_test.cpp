// The whole dialogue in a real terminal, by the way it ends: Y, Q, and N with a new line before Y. Rows and
// columns, the cursor, the exit status, and the bytes of BBS.EXE afterwards.
#include <gtest/gtest.h>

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

class Dialogue : public ::testing::Test {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

TEST_F(Dialogue, TypicalRunWithDirectoryAndMessageAnsweredY) {
    auto session = run({board.dir.string(), "hello"});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", NEW_LABEL + "HELLO", QUESTION});
    EXPECT_TRUE(session->cursor_visible);

    pty::send(*session, "y");
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    EXPECT_EQ(pty::cursor(*session), (pty::Position{8, 1}));
    EXPECT_TRUE(session->cursor_visible);
    EXPECT_FALSE(session->alternate_screen_seen);
    EXPECT_EQ(session->bells, 0);
    testing::expect_field(board, fitted("HELLO", 11, 11));
}

class QuitKey : public Dialogue, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitKey, LeavesTheFileAsItWas) {
    auto session = run({board.dir.string(), "hello"});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, GetParam());
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", UNCHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    EXPECT_EQ(pty::cursor(*session), (pty::Position{8, 1}));
    EXPECT_TRUE(session->cursor_visible);
    testing::expect_unchanged(board);
}

INSTANTIATE_TEST_SUITE_P(BothCases, QuitKey, ::testing::Values("q", "Q"));

TEST_F(Dialogue, NAsksAgainOnTheSameRowsAndTheShorterAnswerLeavesTheOldOnesTail) {
    const std::string first = "a much longer first answer";
    auto session = run({board.dir.string()});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    pty::send(*session, first + "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 4), NEW_LABEL + first);

    pty::send(*session, "N");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT + first});
    pty::send(*session, "short\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    const std::string prompt_row = overlay(NEW_PROMPT + first, 1, NEW_PROMPT + "short");
    expect_screen(*session,
                  {BANNER, OLD_LABEL + STORED, prompt_row, NEW_LABEL + fitted("short", 11, 11), QUESTION});

    pty::send(*session, "Y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    expect_screen(*session,
                  {BANNER, OLD_LABEL + STORED, prompt_row, CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    EXPECT_EQ(session->bells, 0);
    testing::expect_field(board, fitted("short", 11, 11));
}

TEST_F(Dialogue, NAfterACommandLineMessagePromptsOnTheEmptyRowAndAnEmptyAnswerKeepsTheStoredLine) {
    auto session = run({board.dir.string(), "hello"});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, "n");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT});

    pty::send(*session, "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT, NEW_LABEL + STORED, QUESTION});
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(board, STORED);
}

struct MessageCase {
    std::string message;         // as typed on the command line
    std::string shown;           // the candidate row after its label
    std::string field;           // what Y writes
    std::string left_after_yes;  // row 4 once the outcome is shown
};

void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << '"' << c.message << '"';
}

class CommandLineMessage : public Dialogue, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(CommandLineMessage, IsShownAsGivenAndWrittenFitted) {
    const MessageCase& c = GetParam();
    auto session = run({board.dir.string(), c.message});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", NEW_LABEL + c.shown, QUESTION});
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    expect_screen(*session,
                  {BANNER, OLD_LABEL + STORED, "", c.left_after_yes, CREDITS_1, CREDITS_2, CREDITS_3});
    testing::expect_field(board, c.field);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, CommandLineMessage,
    ::testing::Values(MessageCase{"hello", "HELLO", fitted("HELLO", 11, 11), CHANGED},
                      // Beyond column 55 the tidying leaves the candidate's bytes standing.
                      MessageCase{"Welcome to the Golden Haven, call again!",
                                  "WELCOME TO THE GOLDEN HAVEN, CALL AGAIN!", "WELCOME TO THE GOLDEN HAVEN",
                                  CHANGED + spaces(34) + ", CALL AGAIN!"}));

TEST_F(Dialogue, AMessageOverFiftyTwoBytesStartsBelowItsLabelAndTheTidyingFollowsIt) {
    const std::string message = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwx";  // 60 bytes
    const std::string shown = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWX";
    auto session = run({board.dir.string(), message});
    // The label ends in column 28 and the message does not fit behind it, so it starts on the next row.
    ASSERT_TRUE(wait_for_question(*session, 6)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", NEW_LABEL, shown, QUESTION});

    // The tidying blanks the message's row up to column 55 and the question; the prompt lands on the label.
    pty::send(*session, "n");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 4, 17)) << pty::dump_screen(*session);
    const std::string tail = spaces(55) + shown.substr(55);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", overlay(NEW_LABEL, 1, NEW_PROMPT), tail});

    pty::send(*session, "abc\r");
    ASSERT_TRUE(wait_for_question(*session, 6)) << pty::dump_screen(*session);
    const std::string prompt_row = overlay(NEW_LABEL, 1, NEW_PROMPT + "abc");
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", prompt_row,
                             overlay(tail, 1, NEW_LABEL + fitted("abc", 12, 12)), QUESTION});

    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", prompt_row, overlay(tail, 1, CHANGED), CREDITS_1,
                             CREDITS_2, CREDITS_3});
    EXPECT_EQ(pty::cursor(*session), (pty::Position{9, 1}));
    testing::expect_field(board, fitted("abc", 12, 12));
}

}  // namespace
}  // namespace kestrel
