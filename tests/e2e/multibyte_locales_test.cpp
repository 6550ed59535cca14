// The board's line under multibyte locales other than UTF-8 (GB18030, EUC-JP), made for the tests without
// root by localedef into a directory of their own (LOCPATH): --set takes what code page 437 has, --show
// prints each byte in the locale's form where that is one cell wide and as its ASCII stand-in elsewhere, and
// the dialogue types such characters into the field.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "board.h"
#include "dialogue.h"
#include "made_locales.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;
using testing::Board;

pty::Options in_locale(const std::string& name, std::string& refusal) {
    pty::Options options;
    const std::string directory = made_locales::locale_directory(name, refusal);
    options.environment = {{"LANG", name}, {"LOCPATH", directory}};
    return options;
}

struct Shown {
    const char* name;
    const char* locale;
    std::string field;    // code page 437
    std::string printed;  // by --show, in the locale's encoding
};

void PrintTo(const Shown& c, std::ostream* out) {
    *out << c.name;
}

class MultibyteShow : public ::testing::TestWithParam<Shown> {};

TEST_P(MultibyteShow, PrintsOneCellPerByte) {
    const Shown& c = GetParam();
    std::string refusal;
    const pty::Options options = in_locale(c.locale, refusal);
    if (!refusal.empty()) GTEST_SKIP() << refusal;
    Board board = testing::make_board(c.field + spaces(testing::FIELD_WIDTH - c.field.size()));
    const Captured run = run_captured({"--show", board.dir.string()}, options);
    EXPECT_EQ(run.exit.code, 0) << pty::to_string(run.exit) << pty::dump_screen(*run.session);
    EXPECT_EQ(run.text, c.printed + spaces(testing::FIELD_WIDTH - c.field.size()) + "\n");
    testing::remove_board(board);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, MultibyteShow,
    ::testing::Values(
        // é is two cells wide in GB18030: its stand-in; the shade and the pound sign are one.
        Shown{"gb18030", "zh_CN.GB18030", "Caf\x82 \xb0 \x9c", "Cafe \x81\x37\x99\x34 \x81\x30\x84\x35"},
        // EUC-JP has é, the rule and the pound sign two cells wide, and no shade at all.
        Shown{"euc_jp", "ja_JP.EUC-JP", "Caf\x82 \xc4\xb0 \x9c", "Cafe -# L"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Taken {
    const char* name;
    const char* locale;
    std::string message;  // in the locale's encoding
    int status;
    std::string field;    // afterwards, when written
    std::string refusal;  // on standard error, when refused
};

void PrintTo(const Taken& c, std::ostream* out) {
    *out << c.name;
}

class MultibyteSet : public ::testing::TestWithParam<Taken> {};

TEST_P(MultibyteSet, TakesWhatCodePage437Has) {
    const Taken& c = GetParam();
    std::string refusal;
    const pty::Options options = in_locale(c.locale, refusal);
    if (!refusal.empty()) GTEST_SKIP() << refusal;
    Board board = testing::make_board(STORED);
    const Captured run = run_captured({"--set", board.dir.string(), c.message}, options);
    EXPECT_EQ(run.exit.code, c.status) << pty::to_string(run.exit) << pty::dump_screen(*run.session);
    if (c.status == 0) {
        testing::expect_field(board, c.field);
    } else {
        expect_screen(*run.session, {c.refusal});
        testing::expect_unchanged(board);
    }
    testing::remove_board(board);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, MultibyteSet,
    ::testing::Values(Taken{"gb18030", "zh_CN.GB18030", "caf\xa8\xa6 \x81\x37\x99\x34 \x81\x30\x84\x35", 0,
                            fit("caf\x82 \xb0 \x9c"), ""},
                      Taken{"euc_jp", "ja_JP.EUC-JP", "caf\x8f\xab\xb1 \xa8\xa1 \xa1\xf2", 0,
                            fit("caf\x82 \xc4 \x9c"), ""},
                      Taken{"gb18030_not_in_code_page", "zh_CN.GB18030", "ok \xd6\xd0", 2, "",
                            "kestrel: message refused: character 4 (U+4E2D) is not in code page 437"},
                      Taken{"gb18030_cut_off", "zh_CN.GB18030", "ok \x81", 2, "",
                            "kestrel: message refused: character 4 (0x81) is not valid in this locale"}),
    [](const auto& info) { return std::string(info.param.name); });

// Typed in the dialogue as an EUC-JP terminal sends them, é and the rule go into the field as their code page
// 437 bytes; a character that code page 437 lacks beeps.
TEST(MultibyteTyping, TypesCodePage437CharactersIntoTheField) {
    std::string refusal;
    const pty::Options options = in_locale("ja_JP.EUC-JP", refusal);
    if (!refusal.empty()) GTEST_SKIP() << refusal;
    Board board = testing::make_board(STORED);
    auto session = run({board.dir.string()}, options);
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    pty::send(*session, "caf\x8f\xab\xb1 \xa8\xa1\xc3\xe6");
    ASSERT_TRUE(pty::wait_for(*session, [](const pty::Session& s) { return s.bells == 1; }))
        << pty::dump_screen(*session);
    pty::send(*session, "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(board, fit("caf\x82 \xc4"));
    testing::remove_board(board);
}

}  // namespace
}  // namespace kestrel
