// The screen kept for the size a terminal or console window tells, one row per size.
#include "console/screen_size.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace kestrel::screen_size {
namespace {

// One size a window reports and the size expected back from kept(); `what` names the row in a
// failure message.
struct Row {
    std::string_view what;
    terminal::Size told;
    terminal::Size kept;
};

TEST(ScreenSizeTest, KeptForTheSizeTold) {
    // Each side is settled by itself: a zero or negative side falls back to 25 rows or 80 columns,
    // one above the maximum is cut to it. One row is the exception that replaces both sides, so
    // {1, 132} gives {25, 80}, while {2, 1} stays as told.
    const std::vector<Row> rows = {
        {"the DOS screen", {25, 80}, {25, 80}},
        {"a larger window", {50, 132}, {50, 132}},
        {"a smaller one", {10, 40}, {10, 40}},
        {"two rows", {2, 1}, {2, 1}},
        {"the largest kept", {MAX_ROWS, MAX_COLS}, {MAX_ROWS, MAX_COLS}},
        {"more rows than kept", {MAX_ROWS + 1, 80}, {MAX_ROWS, 80}},
        {"more columns than kept", {25, MAX_COLS + 1}, {25, MAX_COLS}},
        {"a huge window", {30000, 30000}, {MAX_ROWS, MAX_COLS}},
        {"rows not told", {0, 100}, {25, 100}},
        {"columns not told", {40, 0}, {40, 80}},
        {"nothing told", {0, 0}, {25, 80}},
        {"negative sides", {-1, -5}, {25, 80}},
        {"one row: the DOS screen whole", {1, 132}, {25, 80}},
    };
    for (const Row& row : rows) {
        const terminal::Size size = kept(row.told);
        EXPECT_EQ(size.rows, row.kept.rows) << row.what;
        EXPECT_EQ(size.cols, row.kept.cols) << row.what;
    }
}

}  // namespace
}  // namespace kestrel::screen_size
