// Random dialogues on random boards: answers of random printable bytes and lengths, any number of N, then Y
// or Q. Whatever is typed, no byte outside the saver-line field ever changes, nothing is written before Y,
// and Y leaves exactly the fitted candidate in the field.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "dialogue.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;
using testing::Board;

struct RandomDialogue {
    std::string stored;                // the field as the board holds it; every byte has a glyph
    std::size_t size;                  // of BBS.EXE
    std::uint32_t noise_seed;          // the rest of the file
    std::vector<std::string> answers;  // all but the last one are answered N
    bool save;                         // the last one is answered Y, otherwise Q
};

RandomDialogue make_dialogue(std::mt19937& random) {
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    RandomDialogue d;
    for (std::size_t i = 0; i < testing::FIELD_WIDTH; ++i)
        d.stored += static_cast<char>(pick(32, 255));
    d.size = testing::FIELD_OFFSET + testing::FIELD_WIDTH + static_cast<std::size_t>(pick(0, 4000));
    d.noise_seed = static_cast<std::uint32_t>(random());
    const int noes = pick(0, 3);
    for (int i = 0; i <= noes; ++i) {
        std::string answer;
        const int length = pick(0, 60);
        for (int j = 0; j < length; ++j)
            answer += static_cast<char>(pick(32, 126));
        d.answers.push_back(answer);
    }
    d.save = pick(0, 1) == 1;
    return d;
}

void play(const RandomDialogue& d, const Board& board) {
    auto session = run({board.dir.string()});
    for (std::size_t i = 0; i < d.answers.size(); ++i) {
        ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
        pty::send(*session, d.answers[i] + "\r");
        ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
        testing::expect_unchanged(board);
        if (i + 1 < d.answers.size()) pty::send(*session, "n");
    }
    pty::send(*session, d.save ? "y" : "q");
    const pty::Exit exit = pty::wait_exit(*session);
    ASSERT_EQ(exit.code, 0) << pty::to_string(exit);
    if (d.save) {
        const std::string& last = d.answers.back();
        testing::expect_field(board, fit(last.empty() ? d.stored : last));
    } else {
        testing::expect_unchanged(board);
    }
}

TEST(RandomDialogues, ChangeNothingButTheFieldAndSaveTheFittedCandidate) {
    std::mt19937 random(27112693);
    for (int n = 0; n < 20; ++n) {
        const RandomDialogue d = make_dialogue(random);
        SCOPED_TRACE("dialogue " + std::to_string(n) + ", " + std::to_string(d.answers.size()) + " answers");
        const Board board = testing::make_board(d.stored, d.size, "BBS.EXE", d.noise_seed);
        play(d, board);
        testing::remove_board(board);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace kestrel
