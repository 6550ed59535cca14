// The board's line under locales other than UTF-8, in a real terminal: an ISO 8859-1 terminal shows the
// stored line's accented letters as they are and the rest as one-cell ASCII stand-ins, and types é and £
// into the field as the board's bytes; the C locale shows stand-ins, never "?".
#include <gtest/gtest.h>

#include <string>

#include "board.h"
#include "dialogue.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;
using testing::Board;

// Code page 437: "Café" with é 0x82, £ 0x9C, ° 0xF8, a rule of ─ 0xC4, a shade ░ 0xB0 and a block █ 0xDB.
const std::string BOARD_LINE =
    "  Caf\x82 \x9C"
    "5 20\xF8 \xC4\xC4 \xB0\xDB  ok    ";

pty::Options in_locale(const char* locale, bool latin1) {
    pty::Options options;
    options.environment = {{"LANG", locale}};
    options.latin1 = latin1;
    return options;
}

class Locales : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(BOARD_LINE.size(), testing::FIELD_WIDTH);
        board = testing::make_board(BOARD_LINE);
    }
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

TEST_F(Locales, Latin1ShowsTheStoredLineAndTypesAccentedLetters) {
    auto session = run({board.dir.string()}, in_locale("en_US.ISO-8859-1", true));
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 2), OLD_LABEL + "  Café £5 20° -- ##  ok");

    // é and £ as an ISO 8859-1 terminal sends them; ¤ has no byte in code page 437 and beeps.
    pty::send(*session, "Th\xe9 \xa3\xa4");
    ASSERT_TRUE(pty::wait_for(*session, [](const pty::Session& s) { return s.bells == 1; }));
    ASSERT_TRUE(pty::wait_for_text(*session, 3, 17, "Thé £")) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 3), NEW_PROMPT + "Thé £");
    pty::send(*session, "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 4), NEW_LABEL + spaces(11) + "Thé £") << "five bytes, centred";
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(board, fit("Th\x82 \x9C"));
    // Nothing went out that ISO 8859-1 holds no character for: no C1 control, no UTF-8.
    for (const char byte : session->output)
        EXPECT_FALSE(static_cast<unsigned char>(byte) >= 0x80 && static_cast<unsigned char>(byte) < 0xA0);
}

// A message on an ISO 8859-1 command line: é is the board's 0x82, shown and written as such.
TEST_F(Locales, Latin1CommandLineMessageIsWrittenInCodePage437) {
    auto session = run({board.dir.string(), "caf\xe9"}, in_locale("en_US.ISO-8859-1", true));
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 4), NEW_LABEL + spaces(12) + "CAFé");
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(board, fit("CAF\x82"));
}

TEST_F(Locales, TheCLocaleShowsStandInsAndRefusesHighBytes) {
    auto session = run({board.dir.string()}, in_locale("C", false));
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 2), OLD_LABEL + "  Cafe L5 20o -- ##  ok");
    pty::send(*session, "a\xe9z");
    ASSERT_TRUE(pty::wait_for_text(*session, 3, 17, "az")) << pty::dump_screen(*session);
    EXPECT_EQ(session->bells, 1);
    for (const char byte : session->output)
        EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
}

}  // namespace
}  // namespace kestrel
