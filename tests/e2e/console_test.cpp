// The console services one by one on a real terminal, through a small driver program.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace kestrel {
namespace {

// Each test hands the driver a list of operations, which it carries out in order before ending the
// program itself, and then compares the emulated screen, bell count, title or exit status with
// what those operations should leave. A read or key operation holds the driver until input
// arrives, so tests that type at a prompt on the terminal first wait for the cursor to stand just
// after it. Screen checks that cover the whole run come after the wait for exit, when nothing more
// can be drawn.
std::unique_ptr<pty::Session> drive(const std::vector<std::string>& ops, const pty::Options& options = {}) {
    std::vector<std::string> argv{CONSOLE_DRIVER_BINARY};
    argv.insert(argv.end(), ops.begin(), ops.end());
    return pty::start(argv, options);
}

TEST(Console, OperationsDrawWhereTheWritingRulesSay) {
    // The 37 B's from column 44 end exactly at column 80, and the 80 w's fill a whole row. Both
    // probe the right edge, where one row advance too many would push the later rows down.
    auto session =
        drive({"tab=44", "line=" + std::string(37, 'B'), "text=" + std::string(80, 'w'), "line=", "text=abc",
               "tab=10", "text=X", "move=10,70", "text=" + std::string(12, 'L'), "move=24,1", "line=scrolls",
               "move=25,1", "text=last row"});
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    // Row 24 scrolled up once: everything above moved one row up.
    const std::vector<std::string> rows = pty::screen_rows(*session);
    // The w's were written on row 2 and the B's on row 1, so the single scroll has pushed the B's
    // off the top.
    EXPECT_EQ(rows[1 - 1], std::string(80, 'w')) << pty::dump_screen(*session);
    EXPECT_EQ(rows[2 - 1], "abc      X");
    // Twelve characters from column 70 would need column 81, so the text goes whole to the start
    // of the next row: written on row 11, it stands on row 10 after the scroll.
    EXPECT_EQ(rows[10 - 1], std::string(12, 'L'));
    EXPECT_EQ(rows[23 - 1], "scrolls");
    EXPECT_EQ(rows[25 - 1], "last row");
    EXPECT_EQ(pty::cursor(*session), (pty::Position{25, 9}));
    EXPECT_TRUE(session->cursor_visible);
}

TEST(Console, CodePage437BytesShowAsTheirGlyphsAndNothingReachesTheTerminalRaw) {
    // The doubled backslashes pass the escapes on as text, and the driver turns them into bytes.
    auto session = drive({"text=\\x01\\x03\\xb0\\xdb\\x1b[2J\\x1b]0;owned\\x07\\x7f\\xe1"});
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    EXPECT_EQ(pty::row_text(*session, 1), "☺♥░█←[2J←]0;owned⌂ß");
    // ESC ] 0 ; text BEL sets the window title in xterm, so a title here would mean the raw
    // sequence had got through.
    EXPECT_EQ(session->title, "");
    EXPECT_EQ(session->bells, 1);  // byte 7 rings the bell
}

TEST(Console, ReadLineEditsWithTheTerminalsKeys) {
    auto session = drive({"read=Prompt? "});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 9)) << pty::dump_screen(*session);
    EXPECT_TRUE(session->cursor_visible);
    // Left twice, Ins, X, Home, Del: xterm's encodings.
    pty::send(*session, "abc\x1b[D\x1b[D\x1b[2~X\x1b[H\x1b[3~");
    // Two Lefts put the cursor on b, the insert makes aXbc, and Home with Del leaves Xbc. The
    // blank at the end of the expected text checks that the cell freed by the deletion was erased.
    ASSERT_TRUE(pty::wait_for_text(*session, 1, 1, "Prompt? Xbc ")) << pty::dump_screen(*session);
    pty::send(*session,
              "\x1bOF\x1b[1;5D"
              "Z\r");  // End (application mode), Ctrl-Left, Z still inserting
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    // Overwriting would have replaced the X and given Zbc.
    EXPECT_EQ(pty::row_text(*session, 2), "<ZXbc>") << pty::dump_screen(*session);
}

TEST(Console, EscAloneClearsTheLineOnceTheInputIsQuiet) {
    auto session = drive({"read=? "});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 3));
    pty::send(*session, "abc");
    // The cursor stands at column 3 before any typing too, so without this wait the one after Esc
    // could succeed before abc was even read.
    ASSERT_TRUE(pty::wait_for_text(*session, 1, 1, "? abc")) << pty::dump_screen(*session);
    pty::send(*session, "\x1b");
    // The d must wait until the line is cleared, since a byte close behind Esc could be taken as
    // part of a key sequence.
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 3)) << pty::dump_screen(*session);
    pty::send(*session, "d\r");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    EXPECT_EQ(pty::row_text(*session, 2), "<d>");
}

TEST(Console, RefusedKeysBeepAndTypeNothing) {
    auto session = drive({"read=? "});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 3));
    pty::send(*session, "a\x1b[A\x01€");
    // One bell each for Up, Ctrl-A and the euro sign, whose three UTF-8 bytes count as a single
    // refused key.
    ASSERT_TRUE(pty::wait_for(*session, [](const pty::Session& s) { return s.bells == 3; }))
        << session->bells;
    pty::send(*session, "\x1bOP\r");  // F1 does nothing
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    EXPECT_EQ(pty::row_text(*session, 2), "<a>");
    EXPECT_EQ(session->bells, 3);
}

TEST(Console, CtrlCAtALineBreaksOffTheRun) {
    auto session = drive({"read=? ", "line=not reached"});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 3));
    pty::send(*session, "ab\x03");
    ASSERT_TRUE(pty::wait_for_text(*session, 2, 1, "Hit any key to return to system"))
        << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 1), "? ab*Break*");
    pty::send(*session, "x");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    // Row 3 stays empty, so the break also kept the operation after the read from running.
    EXPECT_EQ(pty::row_text(*session, 3), "");
}

TEST(Console, AKeystrokeSendsOnlyTheChangedCells) {
    auto session = drive({"read=New saver line? "});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 17));
    // Each of these keys moves the cursor, from column 17 to 18, 19, 18 and back to 17, and the
    // wait below relies on that to notice that the key was handled.
    for (const char* key : {"a", "b", "\x1b[D", "\x7f"}) {
        pty::reset_byte_count(*session);
        const pty::Position before = pty::cursor(*session);
        pty::send(*session, key);
        ASSERT_TRUE(pty::wait_for(*session, [&](const pty::Session& s) { return pty::cursor(s) != before; }));
        EXPECT_LE(pty::byte_count(*session), 32u) << key;
    }
    pty::send(*session, "\r");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
}

TEST(Console, TheTerminalIsGivenBackOnEveryWayOut) {
    // Zero stands for the ordinary end by Enter, and it also matches the signal number expected of
    // a run that no signal ended.
    for (const int signal_number : {0, SIGTERM, SIGHUP, SIGINT}) {
        auto session = drive({"read=? "});
        ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 3));
        // With ISIG off, Ctrl-C arrives as a plain byte, so SIGINT has to be sent with kill to be
        // tested.
        EXPECT_EQ(pty::terminal_mode(*session).c_lflag & (ICANON | ECHO | ISIG), 0u);
        if (signal_number == 0) {
            pty::send(*session, "\r");
        } else {
            kill(session->pid, signal_number);
        }
        const pty::Exit exit = pty::wait_exit(*session);
        // The program must still die of the signal itself after restoring the terminal, not turn
        // it into a normal exit.
        EXPECT_EQ(exit.signal, signal_number) << pty::to_string(exit);
        EXPECT_TRUE(session->cursor_visible) << signal_number;
        constexpr tcflag_t COOKED = ICANON | ECHO | ISIG;
        EXPECT_EQ(pty::terminal_mode(*session).c_lflag & COOKED, COOKED) << signal_number;
    }
}

TEST(Console, AResizeRepaintsTheScreen) {
    auto session = drive({"tab=44", "line=banner", "read=? "});
    ASSERT_TRUE(pty::wait_for_cursor(*session, 2, 3));
    pty::resize(*session, 30, 100);
    // The emulator keeps what it showed; the program erases and draws it again.
    ASSERT_TRUE(pty::wait_for(*session, [](const pty::Session& s) {
        // Searching from offset 10 keeps an erase among the very first bytes of output from
        // passing for the repaint.
        return s.output.find("\x1b[2J", 10) != std::string::npos;
    })) << pty::dump_screen(*session);
    ASSERT_TRUE(pty::wait_for_cursor(*session, 2, 3)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 1), std::string(43, ' ') + "banner");
    EXPECT_EQ(pty::row_text(*session, 2), "?");
    pty::send(*session, "x\r");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    EXPECT_EQ(pty::row_text(*session, 3), "<x>");
}

TEST(Console, WithoutATerminalTheScreenIsWrittenOnceAsText) {
    pty::Options options;
    options.input_is_pipe = true;
    options.output_file = (std::filesystem::temp_directory_path() / "kestrel-console-out.txt").string();
    auto session = drive({"tab=5", "line=\\xb0 row one  ", "read=? ", "key", "key"}, options);
    pty::send(*session, "typed\r\n\x1b[A");
    pty::close_input(*session);
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    std::ifstream in(options.output_file);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // The tab to column 5 gives four blanks, and the blanks at the end of the row are dropped. The
    // CR and LF together end one line, so the first key reads the Up arrow as 00 48, not a stray
    // LF. The second key meets the end of the input, which breaks off the run without waiting for
    // a key.
    EXPECT_EQ(text, "    ░ row one\n? typed\n<typed>\n00 48\n*Break*\nHit any key to return to system\n");
    std::filesystem::remove(options.output_file);
}

}  // namespace
}  // namespace kestrel
