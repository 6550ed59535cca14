// The terminal's modes in a real terminal: the cursor's shape showing the line editor's mode and given back
// at the end as it stood before the run, normal cursor-key mode with PuTTY's Ctrl-arrows, and Esc with letters
// in one write.
#include <gtest/gtest.h>

#include <signal.h>

#include <ostream>
#include <string>
#include <tuple>

#include "board.h"
#include "dialogue.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;
using testing::Board;

const std::string INS = "\x1b[2~";
const std::string UNDERLINE = "\x1b[4 q";
const std::string BLOCK = "\x1b[2 q";
const std::string OWN_SHAPE = "\x1b[0 q";
// libvterm's answer to the question of the cursor's style, at the start: a blinking block, its own.
const std::string REPORTED_SHAPE = "\x1b[1 q";
const std::string ASK_STYLE = "\x1bP$q q\x1b\\";

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

bool shows_shape(const pty::Session& session, int shape) {
    return session.cursor_shape == shape && !session.cursor_blinks;
}

class TerminalModes : public ::testing::Test {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }

    // Starts at the new-line prompt, the cursor after it.
    std::unique_ptr<pty::Session> at_new_line_prompt(const pty::Options& options = {}) {
        auto session = run({board.dir.string()}, options);
        EXPECT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
        return session;
    }
    Board board;
};

// Overwrite shows a steady underline, insert a steady block; each change is sent once, and at the end the
// terminal's own shape, as it reported it at the start, comes back after the last change.
TEST_F(TerminalModes, TheCursorShowsInsertAndOverwriteAndIsGivenBackAtTheEnd) {
    auto session = at_new_line_prompt();
    EXPECT_TRUE(shows_shape(*session, VTERM_PROP_CURSORSHAPE_UNDERLINE)) << session->cursor_shape;

    pty::send(*session, INS);
    ASSERT_TRUE(pty::wait_for(*session, [](const pty::Session& s) {
        return shows_shape(s, VTERM_PROP_CURSORSHAPE_BLOCK);
    })) << session->cursor_shape;
    pty::send(*session, "ab");
    ASSERT_TRUE(pty::wait_for_text(*session, 3, 17, "ab"));
    EXPECT_TRUE(shows_shape(*session, VTERM_PROP_CURSORSHAPE_BLOCK));

    pty::send(*session, INS);
    ASSERT_TRUE(pty::wait_for(*session, [](const pty::Session& s) {
        return shows_shape(s, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    })) << session->cursor_shape;
    pty::send(*session, INS + "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    EXPECT_TRUE(shows_shape(*session, VTERM_PROP_CURSORSHAPE_UNDERLINE)) << "the question is no typed line";

    pty::send(*session, "q");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    EXPECT_EQ(session->cursor_shape, VTERM_PROP_CURSORSHAPE_BLOCK) << "libvterm's own shape";
    EXPECT_TRUE(session->cursor_blinks);
    const std::string& sent = session->output;
    EXPECT_EQ(count_of(sent, BLOCK), 2u) << "Ins twice into insert";
    EXPECT_EQ(count_of(sent, UNDERLINE), 3u) << "the prompt, Ins back, Enter";
    EXPECT_EQ(count_of(sent, ASK_STYLE), 1u);
    EXPECT_EQ(count_of(sent, REPORTED_SHAPE), 1u);
    EXPECT_EQ(count_of(sent, OWN_SHAPE), 0u) << "the reported shape instead";
    EXPECT_GT(sent.rfind(REPORTED_SHAPE), sent.rfind(UNDERLINE));
    EXPECT_GT(sent.rfind(REPORTED_SHAPE), sent.rfind(BLOCK));
}

// The cursor's style as it stood before the run, set by the shell's last program, and TERM: after the run,
// ended by Q or by a signal, the cursor looks as before it where the terminal reported its style (libvterm,
// as xterm does, answers the question), and as rxvt-unicode's own steady block there, which is never asked.
struct StyleCase {
    const char* name;
    const char* term;
    std::string before;  // the style set before the run
    int shape;           // as libvterm names it, after the run
    bool blinks;
    bool asked;
};

const StyleCase STYLE_CASES[] = {
    {"XtermSteadyBar", "xterm-256color", "\x1b[6 q", VTERM_PROP_CURSORSHAPE_BAR_LEFT, false, true},
    {"XtermBlinkingUnderline", "xterm", "\x1b[3 q", VTERM_PROP_CURSORSHAPE_UNDERLINE, true, true},
    {"XtermSteadyBlock", "xterm-256color", "\x1b[2 q", VTERM_PROP_CURSORSHAPE_BLOCK, false, true},
    {"RxvtUnicodeSteadyBlock", "rxvt-unicode-256color", "", VTERM_PROP_CURSORSHAPE_BLOCK, false, false},
};

void PrintTo(const StyleCase& style, std::ostream* out) {
    *out << style.name;
}

class CursorStyle : public ::testing::TestWithParam<std::tuple<StyleCase, bool>> {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }
    Board board;
};

TEST_P(CursorStyle, LooksAfterTheRunAsBeforeIt) {
    const auto& [style, by_signal] = GetParam();
    pty::Options options;
    options.environment = {{"TERM", style.term}};
    auto session = pty::start({"/bin/sh", "-c", "printf %s \"$1\"; shift; exec \"$@\"", "sh", style.before,
                               KESTREL_BINARY, board.dir.string()},
                              options);
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    pty::send(*session, INS + "ab");
    ASSERT_TRUE(pty::wait_for_text(*session, 3, 17, "ab")) << pty::dump_screen(*session);
    ASSERT_TRUE(shows_shape(*session, VTERM_PROP_CURSORSHAPE_BLOCK)) << "the dialogue's own shape meanwhile";
    if (by_signal) {
        kill(session->pid, SIGTERM);
        EXPECT_EQ(pty::wait_exit(*session).signal, SIGTERM);
    } else {
        pty::send(*session, "\r");
        ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
        pty::send(*session, "q");
        EXPECT_EQ(pty::wait_exit(*session).code, 0);
    }
    EXPECT_EQ(session->cursor_shape, style.shape);
    EXPECT_EQ(session->cursor_blinks, style.blinks);
    EXPECT_EQ(count_of(session->output, ASK_STYLE), style.asked ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Terminals, CursorStyle,
                         ::testing::Combine(::testing::ValuesIn(STYLE_CASES), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "EndedBySignal" : "EndedByQ");
                         });

// The Linux console has no shape sequence of xterm's kind (it would light the keyboard's LEDs): there the
// cursor takes the console's own form, and nothing of it shows on the screen.
TEST_F(TerminalModes, TheLinuxConsoleGetsItsOwnCursorForm) {
    pty::Options options;
    options.environment = {{"TERM", "linux"}};
    auto session = at_new_line_prompt(options);
    pty::send(*session, INS + "ab" + INS + "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    pty::send(*session, "q");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    const std::string& sent = session->output;
    EXPECT_EQ(sent.find(" q"), std::string::npos) << "no xterm shape sequence, and no question of it";
    EXPECT_EQ(count_of(sent, "\x1b[?6c"), 1u);
    EXPECT_EQ(count_of(sent, "\x1b[?2c"), 2u);
    EXPECT_GT(sent.rfind("\x1b[?0c"), sent.rfind("\x1b[?2c")) << "the console's own form comes back last";
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT + "ab", UNCHANGED, CREDITS_1, CREDITS_2,
                             CREDITS_3});
}

// The start sets normal cursor-key mode: plain arrows then come as ESC [ A to D, and ESC O D is PuTTY's
// Ctrl-Left, which moves by a word.
TEST_F(TerminalModes, NormalCursorKeysAndPuttysCtrlLeft) {
    auto session = at_new_line_prompt();
    EXPECT_NE(session->output.find("\x1b[?1l"), std::string::npos);
    pty::send(*session, "hello big world");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 32));
    pty::send(*session, "\x1bOD");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 27)) << "at the start of \"world\"";
    pty::send(*session, "\x1bODX\x1b[D\x1b[DY");
    ASSERT_TRUE(pty::wait_for_text(*session, 3, 17, "helloYXig world")) << pty::dump_screen(*session);
    pty::send(*session, "\x1b[1;5CZ");
    ASSERT_TRUE(pty::wait_for_text(*session, 3, 17, "helloYXig Zorld")) << pty::dump_screen(*session);
}

// Esc and the letters after it in one write, as a fast typist or a slow link delivers them: Esc clears the
// line and the letters are typed.
TEST_F(TerminalModes, EscAndLettersInOneWrite) {
    auto session = at_new_line_prompt();
    pty::send(*session, "abc");
    ASSERT_TRUE(pty::wait_for_text(*session, 3, 17, "abc"));
    pty::send(*session, "\x1bxy");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 19));
    EXPECT_EQ(pty::row_text(*session, 3), NEW_PROMPT + "xy");
    pty::send(*session, "\r");
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    expect_screen(*session, {BANNER, OLD_LABEL + STORED, NEW_PROMPT + "xy", NEW_LABEL + fit("xy"), QUESTION});
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(board, fit("xy"));
}

}  // namespace
}  // namespace kestrel
