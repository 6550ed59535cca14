// A message on the command line that the saver line cannot hold is refused before anything is drawn: one line
// on standard error, status 2, and BBS.EXE as it was.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "board.h"
#include "dialogue.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;

struct RefusedMessage {
    std::string message;  // as the shell hands it over, in UTF-8
    std::string line;     // what standard error says
};

void PrintTo(const RefusedMessage& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.message);
}

class Refusal : public ::testing::TestWithParam<RefusedMessage> {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }
    testing::Board board;
};

TEST_P(Refusal, EndsWithStatusTwoBeforeAnythingIsDrawn) {
    const RefusedMessage& c = GetParam();
    auto session = run({board.dir.string(), c.message});
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 2) << pty::to_string(exit);
    // Standard error is the terminal here: the line and nothing else, no banner, no cleared screen.
    expect_screen(*session, {c.line});
    EXPECT_EQ(session->bells, 0);
    testing::expect_unchanged(board);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Refusal,
    ::testing::Values(
        RefusedMessage{"a\x01z", "kestrel: message refused: character 2 (U+0001) is a control character"},
        RefusedMessage{"tab\there", "kestrel: message refused: character 4 (U+0009) is a control character"},
        RefusedMessage{"del\x7f", "kestrel: message refused: character 4 (U+007F) is a control character"},
        // A glyph of the control range would be stored as its control byte, which acts when printed.
        RefusedMessage{"hi \u263a",
                       "kestrel: message refused: character 4 (U+263A) stands for the control byte 0x01"},
        RefusedMessage{"\u25bc down",
                       "kestrel: message refused: character 1 (U+25BC) stands for the control byte 0x1F"},
        RefusedMessage{"caf\u00e9 \u20ac5",
                       "kestrel: message refused: character 6 (U+20AC) is not in code page 437"},
        RefusedMessage{"ab\xe9z",
                       "kestrel: message refused: character 3 (0xE9) is not valid in this locale"}));

// Characters that code page 437 has are taken, as its bytes; only the message is judged, not the directory.
TEST(RefusalNot, CodePageCharactersAreStoredAsTheirBytes) {
    testing::Board board = testing::make_board(STORED);
    auto session = run({board.dir.string(), "caf\u00e9 \u00a3 \u2591"});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    // Eight characters: ten blanks before them, nine after.
    EXPECT_EQ(pty::row_text(*session, 4), NEW_LABEL + spaces(10) + "CAF\u00e9 \u00a3 \u2591");
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(board, spaces(10) + "CAF\x82 \x9c \xb0" + spaces(9));
    testing::remove_board(board);
}

// The house glyph is byte 0x7F, which the board shows as a glyph: stored from the command line as typed.
TEST(RefusalNot, TheHouseGlyphIsStoredAsByte127) {
    testing::Board board = testing::make_board(STORED);
    auto session = run({board.dir.string(), "a\u2302b"});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 4), NEW_LABEL + spaces(12) + "A\u2302B");
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(board, spaces(12) +
                                     "A\x7f"
                                     "B" +
                                     spaces(12));
    testing::remove_board(board);
}

}  // namespace
}  // namespace kestrel
