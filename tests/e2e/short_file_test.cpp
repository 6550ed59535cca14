// A BBS.EXE that ends before the end of the saver-line field: what the file lacks is read as zero bytes,
// shown as blanks, and an empty answer writes exactly those bytes back.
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
using testing::FIELD_OFFSET;
using testing::FIELD_WIDTH;

struct ShortFile {
    std::size_t size;
    std::string shown;  // the 27 cells of the stored line
};

void PrintTo(const ShortFile& c, std::ostream* out) {
    *out << c.size << " bytes";
}

class ShortBoard : public ::testing::TestWithParam<ShortFile> {
  protected:
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

TEST_P(ShortBoard, ReadsZeroBytesForWhatTheFileLacks) {
    const std::size_t size = GetParam().size;
    board = testing::make_board(STORED, size);
    const std::string& shown = GetParam().shown;
    auto session = run({board.dir.string()});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::text_at(*session, 2, 1, 55), OLD_LABEL + shown);

    // The empty answer keeps the stored line, so Y writes back what was read: the file's bytes, then zeros.
    pty::send(*session, "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::text_at(*session, 4, 1, 55), NEW_LABEL + shown);
    pty::send(*session, "y");
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    EXPECT_EQ(pty::row_text(*session, 4), CHANGED);

    std::string expected = board.original;
    expected.resize(FIELD_OFFSET + FIELD_WIDTH, '\0');
    EXPECT_TRUE(testing::read_file(board.exe) == expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortBoard,
                         ::testing::Values(ShortFile{FIELD_OFFSET, spaces(27)}, ShortFile{0, spaces(27)},
                                           // The field cut short by the end of the file after 10 bytes.
                                           ShortFile{FIELD_OFFSET + 10, STORED.substr(0, 10) + spaces(17)}),
                         [](const auto& info) { return "size_" + std::to_string(info.param.size); });

}  // namespace
}  // namespace kestrel
