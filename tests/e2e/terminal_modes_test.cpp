// The terminal's modes in a real terminal: the cursor's shape showing the line editor's mode and given back
// at the end, normal cursor-key mode with PuTTY's Ctrl-arrows, and Esc with letters in one write.
#include <gtest/gtest.h>

#include <string>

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
// terminal's own shape comes back after the last change.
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
    EXPECT_EQ(count_of(sent, OWN_SHAPE), 1u);
    EXPECT_GT(sent.rfind(OWN_SHAPE), sent.rfind(UNDERLINE));
    EXPECT_GT(sent.rfind(OWN_SHAPE), sent.rfind(BLOCK));
}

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
    EXPECT_EQ(sent.find(" q"), std::string::npos) << "no xterm shape sequence";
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
