// Where the dialogue is drawn: on the terminal of standard input when standard output is redirected, with
// the transcript on standard output; and never on a terminal that cannot place the cursor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "board.h"
#include "dialogue.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;

class RedirectedOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        board = testing::make_board(STORED);
        options.output_file = (board.dir.parent_path() / (board.dir.filename().string() + ".out")).string();
    }
    void TearDown() override {
        std::filesystem::remove(options.output_file);
        testing::remove_board(board);
    }
    std::string transcript() const { return testing::read_file(options.output_file); }

    testing::Board board;
    pty::Options options;
};

std::string lines(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += trimmed(row) + "\n";
    return text;
}

// The sysop sees and answers the dialogue on the terminal, cell by cell as ever; the file gets the last
// screen's rows as plain text.
TEST_F(RedirectedOutput, TheDialogueIsDrawnOnTheTerminalAndTheTranscriptGoesToTheFile) {
    auto session = run({board.dir.string()}, options);
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT});
    EXPECT_TRUE(session->cursor_visible);
    pty::send(*session, "Golden\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    expect_screen(*session,
                  {BANNER, OLD_LABEL + STORED, NEW_PROMPT + "Golden", NEW_LABEL + fit("Golden"), QUESTION});
    EXPECT_EQ(transcript(), "") << "nothing on standard output before the end";

    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    const std::vector<std::string> last = {
        BANNER, OLD_LABEL + STORED, NEW_PROMPT + "Golden", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3};
    expect_screen(*session, last);
    EXPECT_EQ(transcript(), lines(last));
    testing::expect_field(board, fit("Golden"));
}

// A write that fails: the report on the terminal's last screen, no key wait, and in the file the screen's
// text and then the report, as a scripted run writes them.
TEST_F(RedirectedOutput, AFailedWriteShowsTheReportOnTheTerminalWithoutAKeyWait) {
    ASSERT_EQ(chmod(board.dir.c_str(), 0755), 0);
    ASSERT_EQ(chmod(board.exe.c_str(), 0444), 0);
    std::vector<std::string> argv = testing::as_ordinary_user();
    argv.insert(argv.end(), {KESTREL_BINARY, board.dir.string(), "hello"});
    auto session = pty::start(argv, options);
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, "y");
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 255) << pty::to_string(exit);
    const std::string report = "Path/File access error in module KESTREL  at address 2000:0200";
    EXPECT_EQ(pty::row_text(*session, 4), report) << pty::dump_screen(*session);
    EXPECT_EQ(pty::dump_screen(*session).find(HIT_ANY_KEY), std::string::npos) << pty::dump_screen(*session);
    EXPECT_EQ(transcript(), lines({BANNER, OLD_LABEL + STORED}) + "\r\n" + report + "\r\n");
    EXPECT_EQ(transcript().find('\x1b'), std::string::npos);
    ASSERT_EQ(chmod(board.exe.c_str(), 0644), 0);
    testing::expect_unchanged(board);
}

// --- TERM -------------------------------------------------------------------------------------------------

const std::vector<std::string> REFUSAL = {
    "kestrel: TERM is unset, empty or dumb: this terminal cannot draw the dialogue",
    "Set TERM to the terminal's type, or use --show or --set, which need no terminal."};

struct DumbCase {
    const char* term;  // nullptr: TERM unset
    bool input_is_pipe;
    bool output_to_file;
};

void PrintTo(const DumbCase& c, std::ostream* out) {
    *out << "TERM=" << (c.term ? c.term : "(unset)") << (c.input_is_pipe ? ", input piped" : "")
         << (c.output_to_file ? ", output to a file" : "");
}

class DumbTerminal : public ::testing::TestWithParam<DumbCase> {};

TEST_P(DumbTerminal, IsRefusedBeforeAnythingIsDrawn) {
    const DumbCase& c = GetParam();
    testing::Board board = testing::make_board(STORED);
    pty::Options options;
    if (c.term == nullptr) {
        options.unset = {"TERM"};
    } else {
        options.environment = {{"TERM", c.term}};
    }
    options.input_is_pipe = c.input_is_pipe;
    if (c.output_to_file) options.output_file = (board.dir / "out.txt").string();
    auto session = run({board.dir.string(), "hello"}, options);
    if (c.input_is_pipe) pty::send(*session, "y");
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 2) << pty::to_string(exit);
    // Not a control sequence: only the two lines of standard error reach the terminal.
    EXPECT_EQ(session->output.find('\x1b'), std::string::npos);
    expect_screen(*session, REFUSAL);
    if (c.output_to_file) {
        EXPECT_EQ(testing::read_file(options.output_file), "");
    }
    std::filesystem::remove(board.dir / "out.txt");
    testing::expect_unchanged(board);
    testing::remove_board(board);
}

INSTANTIATE_TEST_SUITE_P(Forms, DumbTerminal,
                         ::testing::Values(DumbCase{"dumb", false, false}, DumbCase{"", false, false},
                                           DumbCase{nullptr, false, false},
                                           // Drawn on the terminal of standard input.
                                           DumbCase{"dumb", false, true},
                                           // Answers from a pipe, but the dialogue drawn on standard output.
                                           DumbCase{"dumb", true, false}));

// A scripted run draws nothing, so it needs no TERM.
TEST(DumbTerminalScripted, NeedsNoTerm) {
    testing::Board board = testing::make_board(STORED);
    pty::Options options;
    options.unset = {"TERM"};
    options.input_is_pipe = true;
    options.output_file = (board.dir / "out.txt").string();
    auto session = run({board.dir.string(), "hello"}, options);
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    EXPECT_EQ(session->output, "");
    EXPECT_EQ(testing::read_file(options.output_file),
              lines({BANNER, OLD_LABEL + STORED, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3}));
    std::filesystem::remove(board.dir / "out.txt");
    testing::expect_field(board, fit("HELLO"));
    testing::remove_board(board);
}

}  // namespace
}  // namespace kestrel
