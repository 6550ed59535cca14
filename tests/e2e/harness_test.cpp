// The end-to-end harness itself, driven by small shell scripts whose screen and ending are known exactly: if
// these hold, a dialogue test that fails is the program's fault, not the harness's.
#include "pty_harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::pty {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The script goes through /bin/sh -c, so printf escapes, traps and redirections work in it. A
// doubled backslash in the C++ literal reaches printf as one, and printf turns \033 into ESC.
std::unique_ptr<Session> run(const std::string& script, const Options& options = {}) {
    return start({"/bin/sh", "-c", script}, options);
}

// A private directory per test, for the working directory and output files.
class HarnessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/harness-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory = name;
    }
    void TearDown() override { std::filesystem::remove_all(directory); }
    std::string directory;
};

// Row and column count from 1, as in the terminal's own cursor addressing; the text is UTF-8.
struct TextCase {
    const char* script;
    int row;
    int col;
    const char* text;
};

TEST_F(HarnessTest, TextLandsAtItsRowAndColumn) {
    // "end" at column 78 fills columns 78 to 80 of the last row without scrolling. The b after a
    // bare newline lands in column 1 because the terminal's output processing adds the carriage
    // return. The octal bytes are the UTF-8 of the two glyphs.
    constexpr TextCase CASES[] = {
        {"printf hello", 1, 1, "hello"},
        {"printf '\\033[5;10Hmid'", 5, 10, "mid"},
        {"printf '\\033[25;78Hend'", 25, 78, "end"},
        {"printf 'a\\nb'", 2, 1, "b"},
        {"printf '\\342\\230\\272\\342\\226\\221'", 1, 1, "☺░"},
    };
    for (const TextCase& c : CASES) {
        SCOPED_TRACE(c.script);
        auto session = run(c.script);
        EXPECT_TRUE(wait_for_text(*session, c.row, c.col, c.text)) << dump_screen(*session);
        EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
        // Comparing the whole row shows that nothing else was written on it: column 10 asks for
        // nine spaces and then "mid", with the blanks after it trimmed.
        EXPECT_EQ(row_text(*session, c.row), std::string(c.col - 1, ' ') + c.text);
    }
}

TEST_F(HarnessTest, CellsReadBackAsUtf8) {
    auto session = run("printf '\\033[3;79H\\342\\230\\272\\342\\226\\221'");
    ASSERT_EQ(to_string(wait_exit(*session)), "exit 0");
    // A cell that was never written reads as a space, not as an empty string.
    EXPECT_EQ(cell_text(*session, 3, 78), " ");
    EXPECT_EQ(cell_text(*session, 3, 79), "☺");
    EXPECT_EQ(cell_text(*session, 3, 80), "░");
    // Five columns from 78 would reach column 82; the text stops at the edge, so three cells come
    // back.
    EXPECT_EQ(text_at(*session, 3, 78, 5), " ☺░");
    EXPECT_EQ(row_text(*session, 3, Blanks::keep), std::string(78, ' ') + "☺░");
    EXPECT_EQ(row_text(*session, 4, Blanks::keep), std::string(80, ' '));
    EXPECT_EQ(screen_rows(*session).size(), 25U);
}

TEST_F(HarnessTest, DoubleWidthGlyphFillsTwoCells) {
    auto session = run("printf '\\344\\270\\255x'");
    ASSERT_EQ(to_string(wait_exit(*session)), "exit 0");
    EXPECT_EQ(cell_text(*session, 1, 1), "中");
    // The right half of a wide glyph is empty rather than a space, so the row reads "中x" with no
    // gap, although x stands in column 3.
    EXPECT_EQ(cell_text(*session, 1, 2), "");
    EXPECT_EQ(cell_text(*session, 1, 3), "x");
    EXPECT_EQ(row_text(*session, 1), "中x");
}

struct CursorCase {
    const char* script;
    Position at;
};

TEST_F(HarnessTest, CursorStandsWhereTheProgramLeftIt) {
    // The cursor rests one column past the last character, so abc leaves it at column 4. ESC [ H
    // without numbers means row 1, column 1.
    constexpr CursorCase CASES[] = {
        {"printf '\\033[7;33H'", {7, 33}},
        {"printf '\\033[7;33H\\033[H'", {1, 1}},
        {"printf abc", {1, 4}},
        {"printf '\\033[25;80H'", {25, 80}},
    };
    for (const CursorCase& c : CASES) {
        SCOPED_TRACE(c.script);
        auto session = run(c.script);
        EXPECT_TRUE(wait_for_cursor(*session, c.at.row, c.at.col)) << dump_screen(*session);
        EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
        // Looked at again after the exit, since the end of the program must not move the cursor.
        EXPECT_EQ(cursor(*session), c.at);
    }
}

TEST_F(HarnessTest, CursorHiddenThenShown) {
    // The read holds the script between the two sequences. Without it both could arrive together,
    // and the wait for a hidden cursor would never see one.
    auto session = run("printf '\\033[?25l'; read key; printf '\\033[?25h'");
    EXPECT_TRUE(session->cursor_visible);
    ASSERT_TRUE(wait_for(*session, [](const Session& s) { return !s.cursor_visible; }));
    ASSERT_TRUE(send(*session, "\n"));
    EXPECT_TRUE(wait_for(*session, [](const Session& s) { return s.cursor_visible; }));
    EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
}

TEST_F(HarnessTest, BellsAreCounted) {
    auto session = run("printf '\\a\\a\\a'");
    EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
    EXPECT_EQ(session->bells, 3);
    EXPECT_EQ(row_text(*session, 1), "");
}

struct TitleCase {
    const char* script;
    const char* title;
};

TEST_F(HarnessTest, TitleIsRead) {
    // Both ways to end a title sequence are covered, the bell byte and ESC \. Of two titles the
    // later one stands, and a program that sets none leaves the title empty.
    constexpr TitleCase CASES[] = {
        {"true", ""},
        {"printf '\\033]2;Saver line\\007'", "Saver line"},
        {"printf '\\033]0;first\\007\\033]2;second\\033\\\\'", "second"},
    };
    for (const TitleCase& c : CASES) {
        SCOPED_TRACE(c.script);
        auto session = run(c.script);
        EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
        EXPECT_EQ(session->title, c.title);
    }
}

struct AlternateCase {
    const char* script;
    bool seen;
};

TEST_F(HarnessTest, AlternateScreenIsNoticedEvenWhenLeftAgain) {
    // The second script is back on the main screen when it ends, so the flag has to stay set once
    // the alternate screen was entered. Clearing the screen alone must not set it.
    constexpr AlternateCase CASES[] = {
        {"printf 'plain\\033[2J'", false},
        {"printf '\\033[?1049h\\033[?1049l'", true},
    };
    for (const AlternateCase& c : CASES) {
        SCOPED_TRACE(c.script);
        auto session = run(c.script);
        EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
        EXPECT_EQ(session->alternate_screen_seen, c.seen);
    }
}

struct ExitCase {
    std::vector<std::string> argv;
    const char* ending;
};

TEST_F(HarnessTest, EndingIsReported) {
    // $$ is the shell's own process id, so the started program itself dies of the signal. A
    // program that cannot be executed still yields a session, which ends with 127 as a shell would
    // report it.
    const ExitCase CASES[] = {
        {{"/bin/sh", "-c", "exit 0"}, "exit 0"},
        {{"/bin/sh", "-c", "exit 3"}, "exit 3"},
        {{"/bin/sh", "-c", "kill -TERM $$"}, "signal 15"},
        {{"/bin/sh", "-c", "kill -SEGV $$"}, "signal 11"},
        {{"/nonexistent/program"}, "exit 127"},
    };
    for (const ExitCase& c : CASES) {
        SCOPED_TRACE(c.argv.back());
        auto session = start(c.argv);
        EXPECT_EQ(to_string(wait_exit(*session)), c.ending);
    }
}

TEST_F(HarnessTest, ProgramThatNeverEndsIsKilledAtTheDeadline) {
    // The background sleep, deaf to the hangup, holds the terminal open until it is killed with the shell.
    auto session = run("trap '' HUP; sleep 1000 & read key");
    const Clock::time_point started = Clock::now();
    const Exit exit = wait_exit(*session, 300ms);
    const auto waited = Clock::now() - started;
    EXPECT_EQ(to_string(exit), "killed at deadline");
    // The signal alone would look like any other SIGKILL; the text "killed at deadline" tells the
    // two apart. A code of -1 means there was no exit status.
    EXPECT_EQ(exit.signal, SIGKILL);
    EXPECT_EQ(exit.code, -1);
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 3s);
    // The terminal closes only when its last holder is gone, so this shows that the background
    // sleep was killed too, not just the shell.
    EXPECT_TRUE(wait_for(*session, [](const Session& s) { return s.terminal_closed; }));
}

TEST_F(HarnessTest, CleanupKillsProgramStillRunning) {
    // Kept outside the inner block, because the session's cleanup runs at the end of that block
    // and the id is needed afterwards.
    pid_t pid = 0;
    {
        auto session = run("read key");
        pid = session->pid;
        // Signal 0 delivers nothing and only asks whether the process exists.
        ASSERT_EQ(kill(pid, 0), 0);
    }
    EXPECT_EQ(kill(pid, 0), -1);
    // ESRCH means gone and reaped as well: a zombie would still let kill succeed.
    EXPECT_EQ(errno, ESRCH);
}

// Whether the process has ended: gone, or a zombie that nobody has reaped yet.
bool ended_within(pid_t pid, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // Opened afresh each round to get the current state. The state is the third field; the
        // count holds as long as the command name in the second, such as (sleep), has no space.
        std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
        std::string field;
        for (int i = 0; i < 3 && status >> field; ++i) {
        }
        // The stream fails when the process has no entry in /proc any more.
        if (!status || field == "Z") return true;
        // Tested after the state, so a timeout of 0 still looks once.
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
}

// setsid and su start the command in a session of its own, outside the program's process group: the cleanup
// still ends it, by its process id.
TEST_F(HarnessTest, CleanupKillsWhatTheProgramStartedInASessionOfItsOwn) {
    pid_t started = 0;
    {
        // With --wait setsid stays as the parent, so the command can be found among its children.
        // The exec keeps the shell's process id for sleep, and the ignored hangup carries over, so
        // closing the terminal alone would not end it.
        auto session = start({"/usr/bin/setsid", "--wait", "/bin/sh", "-c", "trap '' HUP; exec sleep 1000"});
        const std::string children =
            "/proc/" + std::to_string(session->pid) + "/task/" + std::to_string(session->pid) + "/children";
        const Clock::time_point deadline = Clock::now() + 5s;
        while (started == 0 && Clock::now() < deadline) {
            // While there is no child yet the list is empty, started stays 0 and the loop goes
            // round again.
            std::ifstream(children) >> started;
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_NE(started, 0) << "setsid started nothing";
    }
    EXPECT_TRUE(ended_within(started, 3s)) << "process " << started << " still runs";
    // A survivor is killed here so that a failed test does not leave a sleep running for 1000
    // seconds.
    if (!ended_within(started, 0ms)) kill(started, SIGKILL);
}

TEST_F(HarnessTest, WaitGivesUpAtItsDeadline) {
    auto session = run("read key");
    const Clock::time_point started = Clock::now();
    EXPECT_FALSE(wait_for_text(*session, 1, 1, "never", 300ms));
    const auto waited = Clock::now() - started;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 3s);
}

TEST_F(HarnessTest, WaitGivesUpAtOnceWhenTheProgramHasEnded) {
    auto session = run("printf done");
    const Clock::time_point started = Clock::now();
    EXPECT_FALSE(wait_for_text(*session, 1, 1, "never", 10s));
    // The wait was allowed 10 seconds, so staying under 3 proves that it returned because the
    // program ended.
    EXPECT_LT(Clock::now() - started, 3s);
    EXPECT_EQ(row_text(*session, 1), "done");
}

TEST_F(HarnessTest, EnvironmentIsFixedNotInherited) {
    // Set in the test's own process, where an inherited environment would pass it on and show 1
    // instead of "absent".
    setenv("HARNESS_LEAK", "1", 1);
    // The form ${NAME-word} gives the word only for an unset variable; one set to nothing would
    // print as empty.
    const std::string script =
        "printf '%s|%s|%s|%s|%s|%s|%s' \"$TERM\" \"$LANG\" \"${LC_ALL-unset}\" \"$HOME\" \"$(pwd)\" "
        "\"${HARNESS_LEAK-absent}\" \"${EXTRA-none}\"";
    const struct {
        std::vector<std::pair<std::string, std::string>> environment;
        std::string row;
    } CASES[] = {
        {{}, "xterm-256color|C.UTF-8|unset|" + directory + "|" + directory + "|absent|none"},
        {{{"LANG", "C"}, {"EXTRA", "x"}},
         "xterm-256color|C|unset|" + directory + "|" + directory + "|absent|x"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.row);
        Options options;
        options.directory = directory;
        // The entries are laid over the fixed environment: LANG replaces the default, EXTRA is
        // added.
        options.environment = c.environment;
        auto session = run(script, options);
        EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
        // The first case fills the row exactly: with a 19-character directory shown twice it comes
        // to 80 columns. A longer directory name or another field would wrap and break the
        // comparison.
        EXPECT_EQ(row_text(*session, 1), c.row);
    }
    unsetenv("HARNESS_LEAK");
}

TEST_F(HarnessTest, TerminalSizeIsFixed) {
    auto session = run("stty size");
    EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
    EXPECT_EQ(row_text(*session, 1), "25 80");
}

TEST_F(HarnessTest, ResizeReachesProgramAndEmulator) {
    // The read keeps the script waiting until the resize is done, and echo is off so that the
    // typed newline leaves no mark. Row 30 exists only after the resize; stty size reports what
    // the program's side sees.
    auto session = run("stty -echo; printf ready; read key; printf '\\033[30;1H%s' \"$(stty size)\"");
    ASSERT_TRUE(wait_for_text(*session, 1, 1, "ready"));
    resize(*session, 30, 100);
    ASSERT_TRUE(send(*session, "\n"));
    EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
    EXPECT_EQ(row_text(*session, 30), "30 100") << dump_screen(*session);
    EXPECT_EQ(screen_rows(*session).size(), 30U);
}

TEST_F(HarnessTest, QueriesAreAnswered) {
    // The cursor position report ESC [ 3 ; 5 R comes back as six bytes on standard input.
    auto session =
        run("stty raw -echo; printf '\\033[3;5H\\033[6n'; reply=$(head -c 6 | tr '\\033' E); "
            "printf '\\033[1;1H%s' \"$reply\"");
    // Also proves that the answer came: head blocks until it has six bytes, so an unanswered query
    // would run to the deadline. Raw mode lets the reply through without a newline.
    EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
    // The script turned ESC into E, so the reply can be printed as plain text.
    EXPECT_EQ(row_text(*session, 1), "E[3;5R");
}

struct ModeCase {
    const char* script;
    bool canonical;
};

TEST_F(HarnessTest, TerminalModeIsReadAfterTheProgramEnds) {
    constexpr ModeCase CASES[] = {
        {"true", true},
        {"stty raw -echo", false},
        {"stty raw -echo; stty sane", true},
    };
    for (const ModeCase& c : CASES) {
        SCOPED_TRACE(c.script);
        auto session = run(c.script);
        EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
        // The mode belongs to the terminal, not to the program, so what a script left behind can
        // still be read after its end.
        const termios mode = terminal_mode(*session);
        EXPECT_EQ((mode.c_lflag & ICANON) != 0, c.canonical);
        EXPECT_EQ((mode.c_lflag & ECHO) != 0, c.canonical);
    }
}

TEST_F(HarnessTest, BytesSentAreKeptAndCounted) {
    // Without echo off, the newline sent below would come back as output and spoil the counts of 4
    // and 3.
    auto session = run("stty -echo; printf abcd; read key; printf xyz");
    ASSERT_TRUE(wait_for_text(*session, 1, 1, "abcd"));
    EXPECT_EQ(byte_count(*session), 4U);
    reset_byte_count(*session);
    EXPECT_EQ(byte_count(*session), 0U);
    ASSERT_TRUE(send(*session, "\n"));
    EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
    EXPECT_EQ(byte_count(*session), 3U);
    // Resetting the count does not touch the kept output, which still holds both parts.
    EXPECT_EQ(session->output, "abcdxyz");
}

TEST_F(HarnessTest, PipeModeDeliversInputAndItsEnd) {
    Options options;
    options.input_is_pipe = true;
    // cat ends only at the end of its input; nothing typed into a pipe is echoed by the terminal.
    auto session = run("if [ -t 0 ]; then echo terminal; else echo pipe; fi; cat", options);
    ASSERT_TRUE(send(*session, "one\ntwo\n"));
    ASSERT_TRUE(wait_for_text(*session, 3, 1, "two")) << dump_screen(*session);
    close_input(*session);
    EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
    // Indexes start at 0, so [3] is the fourth row: empty, which shows that the input was not
    // echoed and leaves the text ending in a slash.
    EXPECT_EQ(screen_rows(*session)[0] + "/" + screen_rows(*session)[1] + "/" + screen_rows(*session)[3],
              "pipe/one/");
}

TEST_F(HarnessTest, SendFailsWhenInputCannotBeTaken) {
    Options options;
    options.input_is_pipe = true;
    auto reader_gone = run("exit 0", options);
    ASSERT_EQ(to_string(wait_exit(*reader_gone)), "exit 0");
    // The write meets a pipe without a reader; it has to come back as false, not end the test
    // program by SIGPIPE.
    EXPECT_FALSE(send(*reader_gone, "y"));

    // Reading from /dev/tty keeps the script alive while its standard input stays unread. One
    // mebibyte is more than a pipe holds by default, so send gets stuck and must give up after 300
    // ms.
    auto never_reads = run("read key < /dev/tty", options);
    const Clock::time_point started = Clock::now();
    EXPECT_FALSE(send(*never_reads, std::string(1 << 20, 'y'), 300ms));
    EXPECT_LT(Clock::now() - started, 3s);

    auto input_ended = run("read key < /dev/tty", options);
    close_input(*input_ended);
    EXPECT_FALSE(send(*input_ended, "y"));
}

TEST_F(HarnessTest, OutputFileModeKeepsStandardOutputOffTheTerminal) {
    Options options;
    options.output_file = directory + "/screen.txt";
    // Standard error still goes to the terminal, so "report" appears on screen while the answer
    // about standard output lands in the file.
    auto session = run("if [ -t 1 ]; then printf terminal; else printf file; fi; printf report >&2", options);
    EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
    std::ifstream file(options.output_file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "file");
    EXPECT_EQ(row_text(*session, 1), "report");
}

TEST_F(HarnessTest, DumpShowsEveryRowAndTheCursor) {
    auto session = run("printf '\\033[?25lhi\\033[25;3Hend'");
    EXPECT_EQ(to_string(wait_exit(*session)), "exit 0");
    std::string expected = " 1|hi\n";
    // Rows 2 to 24 are empty, with blanks trimmed after the bar and numbers padded to two places.
    for (int row = 2; row <= 24; ++row)
        expected += (row < 10 ? " " : "") + std::to_string(row) + "|\n";
    // "end" takes columns 3 to 5 of row 25, which leaves the cursor at column 6.
    expected += "25|  end\ncursor at row 25, column 6, hidden\n";
    EXPECT_EQ(dump_screen(*session), expected);
}

}  // namespace
}  // namespace kestrel::pty
