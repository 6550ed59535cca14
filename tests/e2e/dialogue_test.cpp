// The whole dialogue in a real terminal: rows and columns, the cursor, the exit status, and the bytes of
// BBS.EXE afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using testing::Board;

const std::string BANNER = std::string(43, ' ') + "Another great program from HALCYONIX!";
const std::string CREDITS_1 = std::string(41, ' ') + "Donations to: HALCYONIX";
const std::string CREDITS_2 = std::string(55, ' ') + "4410-202 Millbrook Street";
const std::string CREDITS_3 = std::string(55, ' ') + "Lakehaven, ZZ 00000";
const std::string STORED = "    THE GOLDEN HAVEN BBS   ";

std::string fitted(const std::string& text, std::size_t before, std::size_t after) {
    return std::string(before, ' ') + text + std::string(after, ' ');
}

std::unique_ptr<pty::Session> run(const std::vector<std::string>& args, const pty::Options& options = {}) {
    std::vector<std::string> argv{KESTREL_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return pty::start(argv, options);
}

// Rows 1 to rows.size() read exactly these texts (trailing blanks aside), and every row below is empty.
void expect_screen(const pty::Session& session, const std::vector<std::string>& rows) {
    const std::vector<std::string> shown = pty::screen_rows(session);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::string expected =
            i < rows.size() ? rows[i].substr(0, rows[i].find_last_not_of(' ') + 1) : "";
        EXPECT_EQ(shown[i], expected) << "row " << i + 1 << "\n" << pty::dump_screen(session);
    }
}

class Dialogue : public ::testing::Test {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

TEST_F(Dialogue, TypicalRunWithDirectoryAndMessageAnsweredY) {
    auto session = run({board.dir.string(), "hello"});
    ASSERT_TRUE(pty::wait_for_text(*session, 5, 1, "Save Changes (Y/N/Q)? ")) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, "Old saver line for TriBBS = " + STORED, "",
                             "New saver line for TriBBS = HELLO", "Save Changes (Y/N/Q)?"});
    EXPECT_EQ(pty::cursor(*session), (pty::Position{5, 23}));
    EXPECT_TRUE(session->cursor_visible);

    pty::send(*session, "y");
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    expect_screen(*session, {BANNER, "Old saver line for TriBBS = " + STORED, "", "Saver line changed...",
                             CREDITS_1, CREDITS_2, CREDITS_3});
    EXPECT_EQ(pty::cursor(*session), (pty::Position{8, 1}));
    EXPECT_TRUE(session->cursor_visible);
    EXPECT_FALSE(session->alternate_screen_seen);
    testing::expect_field(board, fitted("HELLO", 11, 11));
}

}  // namespace
}  // namespace kestrel
