// The new-line prompt in a real terminal: the typed answer cut, centred and filled to the field's 27 bytes,
// shown on the candidate row exactly as it will be written.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "board.h"
#include "dialogue.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;
using testing::Board;

struct Answer {
    std::string typed;
    std::string field;  // the candidate, 27 bytes
};

void PrintTo(const Answer& c, std::ostream* out) {
    *out << '"' << c.typed << '"';
}

class NewLinePrompt : public ::testing::TestWithParam<Answer> {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

TEST_P(NewLinePrompt, ShowsAndWritesTheFittedLine) {
    const Answer& c = GetParam();
    ASSERT_EQ(c.field.size(), testing::FIELD_WIDTH);
    auto session = run({board.dir.string()});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT});

    pty::send(*session, c.typed + "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    expect_screen(*session,
                  {BANNER, OLD_LABEL + STORED, NEW_PROMPT + c.typed, NEW_LABEL + c.field, QUESTION});
    EXPECT_EQ(pty::text_at(*session, 4, 1, 80), NEW_LABEL + c.field + spaces(25));

    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(board, c.field);
}

const std::string ALPHABET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";

INSTANTIATE_TEST_SUITE_P(
    Lengths, NewLinePrompt,
    ::testing::Values(Answer{"HELLO", fitted("HELLO", 11, 11)},
                      Answer{"four", fitted("four", 12, 11)},  // 28 bytes cut to 27
                      Answer{"hi", fitted("hi", 12, 13)},      // 26 bytes filled to 27
                      Answer{ALPHABET.substr(0, 26), ALPHABET.substr(0, 26) + " "},
                      Answer{ALPHABET.substr(0, 27), ALPHABET.substr(0, 27)},
                      Answer{ALPHABET, ALPHABET.substr(0, 27)},  // 40 bytes: the first 27
                      Answer{"small letters", fitted("small letters", 7, 7)},
                      // The stored line byte for byte, its own blanks included.
                      Answer{"", STORED}, Answer{" ", spaces(27)}, Answer{"     ", spaces(27)},
                      // Typed blanks count in the length and stay on their side.
                      Answer{"  ab", fitted("  ab", 12, 11)}));

}  // namespace
}  // namespace kestrel
