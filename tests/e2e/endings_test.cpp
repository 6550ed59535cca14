// Runs that end before an outcome line, in a real terminal: a break at a typed-line prompt, and a BBS.EXE
// that cannot be written when the sysop confirms. Either way the board's file keeps every byte.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// "SSSS:OOOO", upper-case hexadecimal digits.
bool is_address(const std::string& text) {
    if (text.size() != 9 || text[4] != ':') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = (text[i] >= '0' && text[i] <= '9') || (text[i] >= 'A' && text[i] <= 'F');
        if (i != 4 && !digit) return false;
    }
    return true;
}

struct BreakPlace {
    bool directory_on_command_line;
    int row;
    std::string prompt_row;  // the row as the break leaves it
};

void PrintTo(const BreakPlace& c, std::ostream* out) {
    *out << "row " << c.row;
}

class BreakAtPrompt : public ::testing::TestWithParam<BreakPlace> {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

TEST_P(BreakAtPrompt, EndsTheRunWithStatusZeroAndTheFileUntouched) {
    const BreakPlace& c = GetParam();
    auto session = run(c.directory_on_command_line ? std::vector<std::string>{board.dir.string()}
                                                   : std::vector<std::string>{},
                       in_directory(board.dir));
    const int prompt_end = c.directory_on_command_line ? 17 : 18;
    ASSERT_TRUE(pty::wait_for_cursor(*session, c.row, prompt_end)) << pty::dump_screen(*session);
    pty::send(*session, "ab\x03");
    ASSERT_TRUE(pty::wait_for_text(*session, c.row + 1, 1, HIT_ANY_KEY)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, c.row), c.prompt_row);
    EXPECT_TRUE(session->exit == std::nullopt) << "ended before the key";

    pty::send(*session, "x");
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    EXPECT_EQ(pty::row_text(*session, c.row + 2), "");
    testing::expect_unchanged(board);
}

INSTANTIATE_TEST_SUITE_P(Prompts, BreakAtPrompt,
                         ::testing::Values(BreakPlace{false, 1,
                                                      overlay(BANNER, 1, DIRECTORY_PROMPT + "ab*Break*")},
                                           BreakPlace{true, 3, NEW_PROMPT + "ab*Break*"}));

// Root writes through any file mode, so the file is made immutable instead; the flag is always taken off
// again, or the board's directory could not be removed.
class ReadOnlyBoard : public ::testing::Test {
  protected:
    void SetUp() override {
        board = testing::make_board(STORED);
        if (geteuid() != 0) {
            ASSERT_EQ(chmod(board.exe.c_str(), 0444), 0);
            return;
        }
        immutable = set_immutable(true);
        if (!immutable)
            GTEST_SKIP() << "this file system refuses the immutable flag that stops root's writes";
    }
    void TearDown() override {
        if (immutable) set_immutable(false);
        testing::remove_board(board);
    }

    bool set_immutable(bool on) {
        const int fd = open(board.exe.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }

    Board board;
    bool immutable = false;
};

TEST_F(ReadOnlyBoard, IsReadButTheWriteEndsTheRunWithTheReport) {
    auto session = run({board.dir.string(), "hello"});
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 2), trimmed(OLD_LABEL + STORED));

    pty::send(*session, "y");
    ASSERT_TRUE(pty::wait_for_text(*session, 6, 1, HIT_ANY_KEY)) << pty::dump_screen(*session);
    // Nothing of the outcome: the tidied rows, then the report from the row below the print position.
    EXPECT_EQ(pty::row_text(*session, 3), "");
    const std::string report = pty::row_text(*session, 4);
    const std::string start = "Path/File access error in module KESTREL  at address ";
    EXPECT_EQ(report.substr(0, start.size()), start) << pty::dump_screen(*session);
    EXPECT_TRUE(is_address(report.substr(std::min(start.size(), report.size())))) << report;
    EXPECT_EQ(pty::row_text(*session, 5), "");
    EXPECT_TRUE(session->exit == std::nullopt) << "ended before the key";

    const pty::Exit exit = press_until_exit(*session, "x");
    EXPECT_EQ(exit.code, 255) << pty::to_string(exit);
    EXPECT_EQ(pty::row_text(*session, 7), "");
    EXPECT_TRUE(session->cursor_visible);
    testing::expect_unchanged(board);
}

}  // namespace
}  // namespace kestrel
