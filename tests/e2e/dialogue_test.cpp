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

// Every test gets its own board holding STORED, because an answer of Y writes into its BBS.EXE. A
// shared one would carry one test's line into the next.
class Dialogue : public ::testing::Test {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

TEST_F(Dialogue, TypicalRunWithDirectoryAndMessageAnsweredY) {
    auto session = run({board.dir.string(), "hello"});
    // ASSERT rather than EXPECT: the screen and the answer key below only mean something once the
    // question is waiting, so a miss ends the test here with a dump of the screen.
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    // The message is shown as it will be written: fitted to the field.
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", NEW_LABEL + fitted("HELLO", 11, 11), QUESTION});
    EXPECT_TRUE(session->cursor_visible);

    pty::send(*session, "y");
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    // The outcome leaves seven rows, CHANGED standing on the candidate's row 4 and the credits on
    // rows 5 to 7, so the cursor ends at the start of row 8.
    EXPECT_EQ(pty::cursor(*session), (pty::Position{8, 1}));
    EXPECT_TRUE(session->cursor_visible);
    EXPECT_FALSE(session->alternate_screen_seen);
    EXPECT_EQ(session->bells, 0);
    testing::expect_field(board, fitted("HELLO", 11, 11));
}

// Dialogue already derives from ::testing::Test, so only WithParamInterface is added.
// TestWithParam would bring in a second Test base.
class QuitKey : public Dialogue, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitKey, LeavesTheFileAsItWas) {
    auto session = run({board.dir.string(), "hello"});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, GetParam());
    const pty::Exit exit = pty::wait_exit(*session);
    // Y ends with status 0 as well, so the status cannot tell the two answers apart; the UNCHANGED
    // row and the file check do.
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
    // With no message given the run stops at the new-line prompt on row 3. Column 17 is the first
    // cell after NEW_PROMPT.
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    pty::send(*session, first + "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 4), NEW_LABEL + first);

    pty::send(*session, "N");
    // The question had moved the cursor away, so finding it here again shows that N was taken
    // before the rows are compared.
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT + first});
    pty::send(*session, "short\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    // Typing starts over the old answer without clearing it: "short" covers the five characters "a
    // muc", and the row reads "shorth longer first answer" after the prompt. Only the typed part
    // becomes the candidate.
    const std::string prompt_row = overlay(NEW_PROMPT + first, 1, NEW_PROMPT + "short");
    expect_screen(*session,
                  {BANNER, OLD_LABEL + STORED, prompt_row, NEW_LABEL + fitted("short", 11, 11), QUESTION});

    pty::send(*session, "Y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    expect_screen(*session,
                  {BANNER, OLD_LABEL + STORED, prompt_row, CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    EXPECT_EQ(session->bells, 0);
    // A typed line keeps its lower case, whereas "hello" from the command line is written as
    // "HELLO".
    testing::expect_field(board, fitted("short", 11, 11));
}

TEST_F(Dialogue, NAfterACommandLineMessagePromptsOnTheEmptyRowAndAnEmptyAnswerKeepsTheStoredLine) {
    auto session = run({board.dir.string(), "hello"});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, "n");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    // The command line's message never stood on row 3, so unlike after a typed answer there is no
    // old text behind the prompt.
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT});

    // Enter alone makes the stored line the candidate, and the Y that follows writes that same
    // line.
    pty::send(*session, "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT, NEW_LABEL + STORED, QUESTION});
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(board, STORED);
}

struct MessageCase {
    std::string message;  // as typed on the command line
    std::string field;    // what the candidate row shows after its label, and what Y writes
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in MessageCase's namespace.
// Without it a failing case would be named by its raw bytes.
void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << '"' << c.message << '"';
}

class CommandLineMessage : public Dialogue, public ::testing::WithParamInterface<MessageCase> {};

// Shown as it will be written, a message never runs past the candidate's 55 columns, so the tidying always
// blanks it whole.
TEST_P(CommandLineMessage, IsShownAndWrittenFitted) {
    const MessageCase& c = GetParam();
    auto session = run({board.dir.string(), c.message});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    // The same c.field is expected here and in the file below, which ties what the sysop is shown
    // to what Y writes.
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", NEW_LABEL + c.field, QUESTION});

    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    testing::expect_field(board, c.field);
}

// The two long cases are cut to 27 characters. The 40 of "Welcome to the Golden Haven, call
// again!" end before the comma, and the 60 of the alphabet case end at "0", after 26 letters. The
// last case keeps its two leading spaces as part of the message.
INSTANTIATE_TEST_SUITE_P(
    Lengths, CommandLineMessage,
    ::testing::Values(MessageCase{"hello", fitted("HELLO", 11, 11)},
                      MessageCase{"Welcome to the Golden Haven, call again!", "WELCOME TO THE GOLDEN HAVEN"},
                      // Over 52 bytes, as given it would not even fit behind its label.
                      MessageCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwx",
                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ0"},
                      MessageCase{"  two spaces lead", fit("  TWO SPACES LEAD")}));

}  // namespace
}  // namespace kestrel
