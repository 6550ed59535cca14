// The screen and the terminal's window: the screen keeps the size the terminal had at the start (an unknown
// size is the DOS screen's, a huge one is cut down), and a resize changes only how much of it is seen.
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

class View : public ::testing::Test {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

// The rows cut to `cols` columns and `rows` rows, as a smaller window shows them.
std::vector<std::string> clipped(const std::vector<std::string>& screen, std::size_t rows, std::size_t cols) {
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < screen.size() && i < rows; ++i)
        shown.push_back(screen[i].substr(0, cols));
    return shown;
}

// Waits until the screen reads `rows` (and nothing below them) with the cursor at `at`.
bool shows(pty::Session& session, const std::vector<std::string>& rows, pty::Position at) {
    return pty::wait_for(session, [&](const pty::Session& s) {
        const std::vector<std::string> shown = pty::screen_rows(s);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] != (i < rows.size() ? trimmed(rows[i]) : "")) return false;
        }
        return pty::cursor(s) == at;
    });
}

TEST_F(View, AResizeShowsTheSameScreenClippedAndTypingGoesOnWhereItWas) {
    auto session = run({board.dir.string()});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    const std::vector<std::string> start = {BANNER, OLD_LABEL + STORED, NEW_PROMPT};

    pty::resize(*session, 20, 60);
    ASSERT_TRUE(shows(*session, clipped(start, 20, 60), {3, 17})) << pty::dump_screen(*session);
    // Typed past the window's edge: the line goes on in the screen's row, out of sight.
    const std::string typed(50, 'x');
    pty::send(*session, typed);
    const std::vector<std::string> typing = {BANNER, OLD_LABEL + STORED, NEW_PROMPT + typed};
    ASSERT_TRUE(shows(*session, clipped(typing, 20, 60), {3, 60})) << pty::dump_screen(*session);

    pty::resize(*session, 30, 100);
    ASSERT_TRUE(shows(*session, typing, {3, 67})) << pty::dump_screen(*session);
    pty::send(*session, "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    const std::string line = typed.substr(0, testing::FIELD_WIDTH);
    EXPECT_TRUE(shows(
        *session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT + typed, NEW_LABEL + fit(line), QUESTION}, {5, 23}))
        << pty::dump_screen(*session);

    // Smaller than the question's row: the rows below the window are kept, and come back.
    pty::resize(*session, 4, 80);
    ASSERT_TRUE(
        shows(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT + typed, NEW_LABEL + fit(line)}, {4, 23}))
        << pty::dump_screen(*session);
    // A window of one row shows the first one, and scrolls nothing.
    pty::resize(*session, 1, 80);
    ASSERT_TRUE(shows(*session, {BANNER}, {1, 23})) << pty::dump_screen(*session);
    pty::resize(*session, 25, 80);
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, "q");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_unchanged(board);
}

// The size the terminal reports at the start, and the screen the dialogue keeps for it; the emulator is the
// DOS screen throughout, so what it shows is the dialogue's top left corner.
struct StartSize {
    const char* name;
    int rows;
    int cols;
};

void PrintTo(const StartSize& size, std::ostream* out) {
    *out << size.rows << " x " << size.cols;
}

class SizeAtStart : public View, public ::testing::WithParamInterface<StartSize> {};

TEST_P(SizeAtStart, CostsNoMoreThanTheLargestScreenKept) {
    const StartSize& size = GetParam();
    auto measure = [&](int rows, int cols) {
        pty::Options options;
        options.reported_rows = rows;
        options.reported_cols = cols;
        auto session = run({board.dir.string()}, options);
        EXPECT_TRUE(pty::wait_for_text(*session, 3, 1, NEW_PROMPT)) << pty::dump_screen(*session);
        EXPECT_EQ(pty::row_text(*session, 2), trimmed(OLD_LABEL + STORED));
        const long kib = pty::peak_memory_kib(*session);
        pty::send(*session, "\r");
        EXPECT_TRUE(pty::wait_for_text(*session, 5, 1, QUESTION)) << pty::dump_screen(*session);
        pty::send(*session, "q");
        EXPECT_EQ(pty::wait_exit(*session).code, 0);
        return kib;
    };
    const long dos_screen = measure(25, 80);
    const long kib = measure(size.rows, size.cols);
    // The largest screen kept, 512 x 256 cells, is a few hundred kilobytes in each of its few copies.
    EXPECT_LT(kib - dos_screen, 4096) << kib << " KiB against " << dos_screen << " KiB";
    testing::expect_unchanged(board);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeAtStart,
                         ::testing::Values(StartSize{"unknown", 0, 0}, StartSize{"largest_kept", 256, 512},
                                           StartSize{"huge", 65535, 65535}, StartSize{"wide", 25, 65535},
                                           StartSize{"tall", 65535, 80}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel
