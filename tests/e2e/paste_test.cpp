// Text pasted into the terminal while the dialogue runs (bracketed paste): it types into a prompt but never
// ends it, and it answers no question and no key wait. Once the run is over the terminal marks pastes no
// more.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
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

struct PasteCase {
    const char* name;
    std::vector<std::string> args;  // after the board's directory, when that is on the command line
    bool board_on_command_line;
    int row;               // where the wait shows itself
    std::string shown;     // from column 1 of that row
    std::string pasted;    // what is pasted at the wait
    std::string after;     // the row then reads
    std::string to_end;    // typed to end the run from there
    pty::Position cursor;  // where the cursor then stands
};

void PrintTo(const PasteCase& c, std::ostream* out) {
    *out << c.name;
}

const PasteCase CASES[] = {
    {"new_line_prompt", {}, true, 3, NEW_PROMPT, "text\ny", NEW_PROMPT + "texty", "\rq", {3, 22}},
    {"new_line_prompt_line_ends",
     {},
     true,
     3,
     NEW_PROMPT,
     "\r\nab\r\n\tc\x1b\r",
     NEW_PROMPT + "abc",
     "\rq",
     {3, 20}},
    {"directory_prompt",
     {},
     false,
     1,
     DIRECTORY_PROMPT,
     "nowhere\r",
     DIRECTORY_PROMPT + "nowhere",
     "\x03 ",
     {1, 25}},
    {"question", {"hi"}, true, 5, QUESTION, "y", QUESTION, "q", {5, 23}},
    {"question_with_line_end", {"hi"}, true, 5, QUESTION, "Y\r\n", QUESTION, "q", {5, 23}},
};

class PasteAtWait : public ::testing::TestWithParam<PasteCase> {
  protected:
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

TEST_P(PasteAtWait, TypesIntoALineButEndsNoWait) {
    const PasteCase& c = GetParam();
    board = testing::make_board(STORED);
    std::vector<std::string> args;
    if (c.board_on_command_line) args.push_back(board.dir.string());
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto session = run(args, in_directory(board.dir));
    ASSERT_TRUE(pty::wait_for_text(*session, c.row, 1, c.shown)) << pty::dump_screen(*session);
    ASSERT_TRUE(pty::wait_for_cursor(*session, c.row, static_cast<int>(c.shown.size()) + 1));
    ASSERT_TRUE(pty::paste_marked(*session));
    const std::vector<std::string> before = pty::screen_rows(*session);

    ASSERT_TRUE(pty::paste(*session, c.pasted));
    ASSERT_TRUE(pty::wait_for_cursor(*session, c.cursor.row, c.cursor.col)) << pty::dump_screen(*session);
    ASSERT_TRUE(pty::wait_for_text(*session, c.row, 1, c.after)) << pty::dump_screen(*session);
    // Nothing more comes of it: the wait goes on, the rest of the screen as it was.
    EXPECT_FALSE(pty::wait_for(*session, has_ended, 300ms)) << pty::dump_screen(*session);
    std::vector<std::string> expected = before;
    expected[c.row - 1] = trimmed(overlay(before[c.row - 1], 1, c.after));
    EXPECT_EQ(pty::screen_rows(*session), expected) << pty::dump_screen(*session);
    EXPECT_EQ(session->bells, 0);

    pty::send(*session, c.to_end);
    EXPECT_EQ(pty::wait_exit(*session).code, 0) << pty::dump_screen(*session);
    testing::expect_unchanged(board);
    // The terminal no longer marks pastes: the mode was set once and cleared once.
    EXPECT_FALSE(pty::paste_marked(*session));
    const auto count = [&](const std::string& sequence) {
        std::size_t n = 0;
        for (auto at = session->output.find(sequence); at != std::string::npos;
             at = session->output.find(sequence, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("\x1b[?2004h"), 1u);
    EXPECT_EQ(count("\x1b[?2004l"), 1u);
    EXPECT_TRUE(session->output.ends_with("\x1b[?2004l")) << "cleared as the run ends";
}

INSTANTIATE_TEST_SUITE_P(Waits, PasteAtWait, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A pasted line that the sysop then ends with Enter is the new line, fitted as a typed one.
TEST(Paste, ThenEnterMakesTheCandidate) {
    Board board = testing::make_board(STORED);
    auto session = run({board.dir.string()});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    ASSERT_TRUE(pty::paste(*session, "golden\r\nhaven"));
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 28)) << pty::dump_screen(*session);
    pty::send(*session, "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(board, fit("goldenhaven"));
    testing::remove_board(board);
}

// A start mark whose end mark never comes: a second of quiet ends the paste, its text stays typed, and Enter
// ends the line again.
TEST(Paste, WithoutItsEndMarkEndsAfterASecondOfQuiet) {
    Board board = testing::make_board(STORED);
    auto session = run({board.dir.string()});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    pty::send(*session, "\x1b[200~abc");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 20)) << pty::dump_screen(*session);
    std::this_thread::sleep_for(1500ms);
    pty::send(*session, "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(board, fit("abc"));
    testing::remove_board(board);
}

}  // namespace
}  // namespace kestrel
