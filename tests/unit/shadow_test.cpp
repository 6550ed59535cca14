/*
 * Takes frames from a screen with next_frame and checks which cells they carry as runs, a run
 * being neighbouring cells of one row. The Shadow remembers what was handed over before, so a test
 * passes the same Shadow and screen to its calls in turn, and each result depends on the calls
 * before it. The last two arguments ask for a visible cursor and for a whole frame.
 */
#include "console/shadow.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::shadow {
namespace {

struct RunCase {
    int row;
    int col;
    std::string cells;
};

bool operator==(const presentation::Run& run, const RunCase& expected) {
    return run.row == expected.row && run.col == expected.col && run.cells == expected.cells;
}

void write_at(screen::Screen& s, int row, int col, std::string_view text) {
    // Sets the cells directly, with no wrapping, so the text must fit in the row.
    for (const char byte : text)
        screen::set_cell(s, row, col++, static_cast<unsigned char>(byte));
}

void expect_runs(const presentation::Frame& frame, const std::vector<RunCase>& expected) {
    // Must be an ASSERT, as the loop indexes frame.runs by the expected count. It leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(frame.runs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(frame.runs[i] == expected[i])
            << "run " << i << ": row " << frame.runs[i].row << ", column " << frame.runs[i].col << ", \""
            << frame.runs[i].cells << "\"";
    }
}

TEST(Shadow, TheFirstFrameIsWholeWithTheCellsThatAreNotBlank) {
    Shadow handed;
    screen::Screen s = screen::make_screen(4, 10);
    write_at(s, 2, 3, "ab");
    write_at(s, 4, 10, "z");
    screen::move_to(s, 2, 5);
    const presentation::Frame frame = next_frame(handed, s, true, false);
    EXPECT_TRUE(frame.cleared);
    EXPECT_EQ(frame.rows, 4);
    EXPECT_EQ(frame.cols, 10);
    expect_runs(frame, {{2, 3, "ab"}, {4, 10, "z"}});
    EXPECT_TRUE(frame.cursor_visible);
    EXPECT_EQ(frame.cursor_row, 2);
    EXPECT_EQ(frame.cursor_col, 5);
}

TEST(Shadow, ALaterFrameHoldsOnlyTheChangedCellsAsRuns) {
    Shadow handed;
    screen::Screen s = screen::make_screen(4, 10);
    write_at(s, 1, 1, "abcdefghij");
    // This frame is dropped; the call is made so that the Shadow holds the row for the comparisons
    // below.
    next_frame(handed, s, false, false);
    EXPECT_TRUE(next_frame(handed, s, false, false).runs.empty());

    // Columns 2 and 3 change together and make one run; d and e in columns 4 and 5 stay, so Z at
    // column 6 starts another.
    write_at(s, 1, 2, "XY");
    write_at(s, 1, 6, "Z");
    write_at(s, 3, 1, "new");
    const presentation::Frame frame = next_frame(handed, s, false, false);
    EXPECT_FALSE(frame.cleared);
    expect_runs(frame, {{1, 2, "XY"}, {1, 6, "Z"}, {3, 1, "new"}});
}

// An edge erases its screen for a cleared frame, so what was there before and is written again still comes.
TEST(Shadow, AfterAClearTheRunsAreChangesFromABlankScreen) {
    Shadow handed;
    screen::Screen s = screen::make_screen(4, 10);
    write_at(s, 1, 1, "same");
    write_at(s, 2, 1, "gone");
    next_frame(handed, s, false, false);
    // "same" matches what was handed over before yet must come again, while "gone" needs no run of
    // blanks. The clear is told once: the frame after it is not cleared.
    screen::clear(s);
    write_at(s, 1, 1, "same");
    const presentation::Frame frame = next_frame(handed, s, false, false);
    EXPECT_TRUE(frame.cleared);
    expect_runs(frame, {{1, 1, "same"}});
    EXPECT_FALSE(next_frame(handed, s, false, false).cleared);
}

TEST(Shadow, AWholeFrameWhenTheEdgeAsksForOne) {
    Shadow handed;
    screen::Screen s = screen::make_screen(4, 10);
    write_at(s, 3, 4, "kept");
    next_frame(handed, s, false, false);
    // Nothing has changed since the last frame, so the run comes only from the final argument.
    const presentation::Frame frame = next_frame(handed, s, false, true);
    EXPECT_TRUE(frame.cleared);
    expect_runs(frame, {{3, 4, "kept"}});
}

TEST(Shadow, TheBellsGoOnceWithTheirFrame) {
    Shadow handed;
    screen::Screen s = screen::make_screen(4, 10);
    s.bells = 2;
    // next_frame takes the count out of the screen and sets it to 0, so a later frame can't ring
    // the same bells again.
    EXPECT_EQ(next_frame(handed, s, false, false).bells, 2);
    EXPECT_EQ(s.bells, 0);
    EXPECT_EQ(next_frame(handed, s, false, false).bells, 0);
}

}  // namespace
}  // namespace kestrel::shadow
