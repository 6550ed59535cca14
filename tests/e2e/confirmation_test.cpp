// The question "Save Changes (Y/N/Q)? " in a real terminal: only y, n and q in either case answer it; every
// other key is taken without a sound or a trace, and a key typed ahead answers as soon as the question comes.
#include <gtest/gtest.h>

#include <string>

#include "board.h"
#include "dialogue.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;
using testing::Board;

class Confirmation : public ::testing::Test {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

TEST_F(Confirmation, OtherKeysAreTakenWithNoEffect) {
    auto session = run({board.dir.string(), "hello"});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    // Enter, space, the arrows, F1, F5 and F12 as xterm sends them, Ctrl-C, a letter and a digit.
    for (const char* key : {"\r", " ", "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1bOP", "\x1b[15~",
                            "\x1b[24~", "\x03", "a", "1"}) {
        ASSERT_TRUE(pty::send(*session, key));
    }
    EXPECT_EQ(pty::cursor(*session), (pty::Position{5, 23}));
    // N is taken after all of them: had any of them answered, the prompt would not stand empty on row 3.
    pty::send(*session, "n");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT});
    EXPECT_EQ(session->bells, 0);
    EXPECT_TRUE(session->exit == std::nullopt);
    testing::expect_unchanged(board);
}

// A lone Esc is told from the start of a sequence only by the quiet after it; the end of a piped input makes
// that quiet at once, and then ends the run as a break would.
TEST_F(Confirmation, EscIsTakenWithNoEffect) {
    pty::Options options;
    options.input_is_pipe = true;
    auto session = run({board.dir.string(), "hello"}, options);
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, "\x1b");
    pty::close_input(*session);
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, "", NEW_LABEL + fit("HELLO"), QUESTION + "*Break*",
                             HIT_ANY_KEY});
    EXPECT_EQ(session->bells, 0);
    testing::expect_unchanged(board);
}

TEST_F(Confirmation, AYTypedAheadWithTheAnswerSavesAtOnce) {
    auto session = run({board.dir.string()});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    pty::send(*session, "hello\ry");
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT + "hello", CHANGED, CREDITS_1, CREDITS_2,
                             CREDITS_3});
    testing::expect_field(board, fitted("hello", 11, 11));
}

}  // namespace
}  // namespace kestrel
