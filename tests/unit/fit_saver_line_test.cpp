#include "fitting/fit_saver_line.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel::fitting {
namespace {

// Spaces before and after a text of each length 0 to 27 once it is fitted.
struct Margins {
    std::size_t length;
    std::size_t before;
    std::size_t after;
};

constexpr Margins MARGINS[] = {
    {0, 14, 13}, {1, 13, 13}, {2, 12, 13}, {3, 12, 12}, {4, 12, 11}, {5, 11, 11}, {6, 10, 11},
    {7, 10, 10}, {8, 10, 9},  {9, 9, 9},   {10, 8, 9},  {11, 8, 8},  {12, 8, 7},  {13, 7, 7},
    {14, 6, 7},  {15, 6, 6},  {16, 6, 5},  {17, 5, 5},  {18, 4, 5},  {19, 4, 4},  {20, 4, 3},
    {21, 3, 3},  {22, 2, 3},  {23, 2, 2},  {24, 2, 1},  {25, 1, 1},  {26, 0, 1},  {27, 0, 0},
};

TEST(FitSaverLine, CentresEveryLengthWithHalvesToTheEvenNeighbour) {
    for (const Margins& m : MARGINS) {
        // A text whose bytes are all distinct from a space, so the margins can be counted.
        std::string text;
        for (std::size_t i = 0; i < m.length; ++i)
            text += static_cast<char>('A' + i % 26);
        const std::string expected = std::string(m.before, ' ') + text + std::string(m.after, ' ');
        EXPECT_EQ(fit_saver_line(text), expected) << "length " << m.length;
    }
}

TEST(FitSaverLine, KeepsTheTextsOwnBytes) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"  AB", std::string(12, ' ') + "  AB" + std::string(11, ' ')},  // typed spaces stay where they are
        {" ", std::string(27, ' ')},
        {std::string(40, 'x').replace(27, 1, "!"), std::string(27, 'x')},  // cut to the first 27 bytes
        {std::string("\0\x1b\xff", 3),
         std::string(12, ' ') + std::string("\0\x1b\xff", 3) + std::string(12, ' ')},
        {"lower case", std::string(8, ' ') + "lower case" + std::string(9, ' ')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit_saver_line(c.text), c.expected);
}

// The message of --set and an answer typed at the prompt: an empty one keeps the stored line, byte for byte,
// whatever its margins; any other is fitted.
TEST(CandidateLine, KeepsTheStoredLineForAnEmptyAnswerAndFitsAnyOther) {
    const std::string stored = std::string("\0 THE GOLDEN HAVEN BBS", 23) + std::string(4, ' ');
    struct Case {
        std::string answer;
        std::string expected;
    };
    const Case cases[] = {
        {"", stored},
        {" ", std::string(27, ' ')},
        {"HELLO", std::string(11, ' ') + "HELLO" + std::string(11, ' ')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(candidate_line(c.answer, stored), c.expected) << '"' << c.answer << '"';
}

}  // namespace
}  // namespace kestrel::fitting
