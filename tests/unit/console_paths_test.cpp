// The console's own ways to an end against a fake terminal edge (fake_terminal_edge.cpp, linked in place of
// the platform's): Ctrl-C and Ctrl-Break at a typed line and at the question, the end of the input, and the
// error report's destinations, one row each. Each row runs in a child that the program's end ends; what the
// console handed the edge is written then, and matched. This executable is built once for each form an edge
// may speak in.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "fake_terminal_edge.h"
#include "made_locales.h"
#include "target/target.h"

namespace kestrel {
namespace {

enum class Form { bytes, records, video };
#if defined(KESTREL_RECORDS_FORM)
constexpr Form BUILT_FORM = Form::records;
#elif defined(KESTREL_VIDEO_FORM)
constexpr Form BUILT_FORM = Form::video;
#else
constexpr Form BUILT_FORM = Form::bytes;
#endif

enum class Scenario {
    line,    // a typed line at a prompt, then the end
    report,  // a row, the error report, then the end with the report's status
    // A row, then the target's own report of a failed write: the key wait after it where the dialogue is
    // interactive, and the end with the report's status.
    report_and_key,
    question,  // keys polled at a question until a y, which ends with its own status
    // A key taken, what was typed ahead dropped, then keys polled: a y or an Enter ends with its own status,
    // else the end of the input with 0.
    dropped,
    done,  // a row, then the end, as the credits end a run
};

constexpr int REPORT_STATUS = 255;
const char* const REPORT = "\r\nDisk full\r\n";
constexpr int ANSWERED_STATUS = 3;
constexpr int QUESTION_POLLS = 10;
constexpr int ENTERED_STATUS = 4;

void run(Scenario scenario) {
    console::start();
    if (scenario == Scenario::line) {
        console::read_line("Name? ");
        console::end_program(1);  // not reached: the line is broken off
    }
    if (scenario == Scenario::dropped) {
        console::wait_key();
        console::discard_typed_ahead();
        for (int poll = 0; poll < QUESTION_POLLS; ++poll) {
            const std::string key = console::poll_key();
            if (key == "y") console::end_program(ANSWERED_STATUS);
            if (key == "\r") console::end_program(ENTERED_STATUS);
        }
        console::end_program(0);
    }
    if (scenario == Scenario::question) {
        console::print_text("Save Changes (Y/N/Q)? ");
        for (int poll = 0; poll < QUESTION_POLLS; ++poll) {
            if (console::poll_key() == "y") console::end_program(ANSWERED_STATUS);
        }
        console::end_program(1);  // not reached: the y comes first
    }
    console::print_line("Row one");
    if (scenario == Scenario::done) console::end_program(0);
    if (scenario == Scenario::report_and_key)
        target::fatal_error_report({.error = target::Error::disk_full, .step = target::Step::write},
                                   target::Operation::writing);
    console::write_report(REPORT);
    console::end_program(REPORT_STATUS);
}

terminal_edge::Streams on_terminal() {
    terminal_edge::Streams streams;
    streams.input_terminal = true;
    streams.output_terminal = true;
    streams.drawn = true;
    return streams;
}

terminal_edge::Streams transcript() {
    terminal_edge::Streams streams = on_terminal();
    streams.output_terminal = false;
    return streams;
}

terminal_edge::Input bytes(std::string text) {
    terminal_edge::Input input;
    input.bytes = std::move(text);
    return input;
}

// DOS: standard input, standard output or both redirected; video memory is the screen all the same.
terminal_edge::Streams redirected(bool input, bool output) {
    terminal_edge::Streams streams = on_terminal();
    streams.input_terminal = !input;
    streams.output_terminal = !output;
    return streams;
}

// DOS's console: one look at the keyboard that took the buffer's entry `character` and `scan`; with `noted`,
// the Ctrl-Break handler's note too.
terminal_edge::Input entry(char character, unsigned char scan, bool noted = false) {
    terminal_edge::Input input;
    input.entry = static_cast<std::uint16_t>(scan << 8 | static_cast<unsigned char>(character));
    input.breaks = noted ? 1 : 0;
    return input;
}

const terminal_edge::Input BREAK_ENTRY = entry('\0', 0);  // the buffer's entry for Ctrl-Break

terminal_edge::Input noted_break() {
    terminal_edge::Input input;
    input.breaks = 1;
    return input;
}

terminal_edge::Input typed(char16_t unit) {
    terminal_edge::Input input;
    input.records.push_back(
        {.key_down = true, .repeat_count = 1, .virtual_key = 0x41, .unit = unit, .control_state = 0});
    return input;
}

terminal_edge::Input control(int ctrl_c, int breaks) {
    terminal_edge::Input input;
    input.ctrl_c = ctrl_c;
    input.breaks = breaks;
    return input;
}

struct PathCase {
    const char* name;
    Form form;
    Scenario scenario;
    terminal_edge::Streams streams;
    std::vector<terminal_edge::Input> inputs;
    int status;
    const char* handed;  // what the edge was handed, as a pattern over fake_terminal_edge::summary()
    const char* locale = nullptr;  // made for the run where the machine lacks it; none: the C locale
    bool alone = false;  // the Windows console: no other process on it, its window closes with the program
};

const std::vector<PathCase> CASES = {
    {"Ctrl-C at a line: *Break*, a key, status 0",
     Form::bytes,
     Scenario::line,
     on_terminal(),
     {bytes("ab"), bytes("\x03"), bytes("x")},
     0,
     "screen\\[.*Name\\? .*ab.*\\*Break\\*.*Hit any key to return to system.*\\] output\\[\\] error\\[\\] "
     "given back\\[1\\] waits\\[3\\]"},
    {"the end of the input at a line: a break without the key wait",
     Form::bytes,
     Scenario::line,
     on_terminal(),
     {bytes("ab")},
     0,
     "screen\\[.*\\*Break\\*.*Hit any key to return to system.*\\] output\\[\\] error\\[\\] given "
     "back\\[1\\] "
     "waits\\[2\\]"},
    {"Ctrl-C in a script: the last screen's rows on standard output",
     Form::bytes,
     Scenario::line,
     {},
     {bytes("ab\x03")},
     0,
     "screen\\[\\] output\\[Name\\? ab\\*Break\\*\nHit any key to return to system\n\\] error\\[\\] given "
     "back\\[1\\]"},
    {"the report on the terminal: shown on the screen only",
     Form::bytes,
     Scenario::report,
     on_terminal(),
     {},
     REPORT_STATUS,
     "screen\\[.*Row one.*Disk full.*\\] output\\[\\] error\\[\\] given back\\[1\\] waits\\[0\\]"},
    {"the report with a transcript: on the screen, and after the rows on standard output",
     Form::bytes,
     Scenario::report,
     transcript(),
     {},
     REPORT_STATUS,
     "screen\\[.*Row one.*Disk full.*\\] output\\[Row one\n\r\nDisk full\r\n\\] error\\[\\] given "
     "back\\[1\\]"},
    {"the report in a script: after the rows on standard output",
     Form::bytes,
     Scenario::report,
     {},
     {},
     REPORT_STATUS,
     "screen\\[\\] output\\[Row one\n\r\nDisk full\r\n\\] error\\[\\] given back\\[1\\]"},
    {"Ctrl-Break at a line of the Windows console: *Break*, a key, status 0",
     Form::records,
     Scenario::line,
     on_terminal(),
     {typed(u'a'), control(0, 1), typed(u'x')},
     0,
     "screen\\[.*@1,1:Name\\?@1,7:a.*@1,8:\\*Break\\*@2,1:Hit@2,5:any@2,9:key.*\\] output\\[\\] error\\[\\] "
     "given "
     "back\\[1\\] waits\\[3\\]"},
    {"Ctrl-C as the Windows console's event: *Break*, a key, status 0",
     Form::records,
     Scenario::line,
     on_terminal(),
     {control(1, 0), typed(u'x')},
     0,
     "screen\\[.*\\*Break\\*@2,1:Hit@2,5:any.*\\] output\\[\\] error\\[\\] given back\\[1\\] waits\\[2\\]"},
    {"the end of the Windows console's input at a line",
     Form::records,
     Scenario::line,
     on_terminal(),
     {typed(u'a')},
     0,
     "screen\\[.*\\*Break\\*@2,1:Hit@2,5:any.*\\] output\\[\\] error\\[\\] given back\\[1\\] waits\\[3\\]"},
    {"the report with a transcript, Windows: the rows end in CR LF",
     Form::records,
     Scenario::report,
     transcript(),
     {},
     REPORT_STATUS,
     "screen\\[.*@1,1:Row@1,5:one.*@3,1:Disk@3,6:full.*\\] output\\[Row one\r\n\r\nDisk full\r\n\\] "
     "error\\[\\] given "
     "back\\[1\\]"},
    {"alone on the Windows console: the last row says that a key closes the window, and a key ends the run",
     Form::records,
     Scenario::done,
     on_terminal(),
     {typed(u'x')},
     0,
     "screen\\[.*@1,1:Row@1,5:one.*@2,1:Press@2,7:any@2,11:key@2,15:to@2,18:close@2,24:this@2,29:window.*\\] "
     "output\\[\\] error\\[\\] given back\\[1\\] waits\\[1\\]",
     nullptr,
     true},
    {"with other processes on the Windows console: the end as it is",
     Form::records,
     Scenario::done,
     on_terminal(),
     {typed(u'x')},
     0,
     "screen\\[[^P]*\\] output\\[\\] error\\[\\] given back\\[1\\] waits\\[0\\]"},
    {"alone on the Windows console with standard output redirected: the transcript, no key wait",
     Form::records,
     Scenario::done,
     transcript(),
     {typed(u'x')},
     0,
     "screen\\[[^P]*\\] output\\[Row one\r\n\\] error\\[\\] given back\\[1\\] waits\\[0\\]",
     nullptr,
     true},
    {"Ctrl-C at a line, alone on the Windows console: the break's key wait is the last",
     Form::records,
     Scenario::line,
     on_terminal(),
     {typed(u'a'), control(1, 0), typed(u'x')},
     0,
     "screen\\[[^P]*\\*Break\\*[^P]*\\] output\\[\\] error\\[\\] given back\\[1\\] waits\\[3\\]",
     nullptr,
     true},
    // What was typed ahead goes, and the decoder is left as those bytes would have left it.
    {"a paste whose start mark came before the drop stays open: its CR and y do not act, the next y does",
     Form::bytes,
     Scenario::dropped,
     on_terminal(),
     {bytes("q\x1b[200~ab"), bytes("\ry\x1b[201~"), bytes("y")},
     ANSWERED_STATUS,
     "given back\\[1\\]"},
    {"a piece of an open paste's end mark waits for the rest of the mark: the y after it acts",
     Form::bytes,
     Scenario::dropped,
     on_terminal(),
     {bytes("q\x1b[200~a\x1b[20"), bytes("1~y")},
     ANSWERED_STATUS,
     "given back\\[1\\]"},
    {"a LF after a lone CR and a drop is an Enter of its own",
     Form::bytes,
     Scenario::dropped,
     on_terminal(),
     {bytes("\r"), bytes("\n")},
     ENTERED_STATUS,
     "given back\\[1\\]"},
    {"a character that a read cut off goes with the drop: the y after it acts",
     Form::bytes,
     Scenario::dropped,
     on_terminal(),
     {bytes("q\xA1"), bytes("y")},
     ANSWERED_STATUS,
     "given back\\[1\\]",
     "zh_CN.GB18030"},
    {"a paste whose start mark came before the drop stays open, redirected Windows input",
     Form::records,
     Scenario::dropped,
     redirected(true, false),
     {bytes("q\x1b[200~ab"), bytes("\ry\x1b[201~"), bytes("y")},
     ANSWERED_STATUS,
     "given back\\[1\\]"},
    {"Ctrl-C at the question: a key like any other",
     Form::bytes,
     Scenario::question,
     on_terminal(),
     {bytes("\x03"), bytes("y")},
     ANSWERED_STATUS,
     "screen\\[[^*]*\\] output\\[\\] error\\[\\] given back\\[1\\] waits\\[2\\]"},
    {"Ctrl-C and Ctrl-Break at the question of the Windows console: keys like any other",
     Form::records,
     Scenario::question,
     on_terminal(),
     {control(1, 1), typed(u'y')},
     ANSWERED_STATUS,
     "screen\\[[^*]*\\] output\\[\\] error\\[\\] given back\\[1\\] waits\\[2\\]"},
    {"Ctrl-C at a line, DOS: *Break*, a key, status 0",
     Form::video,
     Scenario::line,
     on_terminal(),
     {entry('a', 0x1E), entry('\x03', 0x2E), entry('x', 0x2D)},
     0,
     "screen\\[.*@1,1:Name\\?@1,7:a.*@1,8:\\*Break\\*@2,1:Hit@2,5:any@2,9:key.*\\] output\\[\\] error\\[\\] "
     "given back\\[1\\] waits\\[3\\]"},
    {"Ctrl-Break at a line, DOS: *Break*, a key, status 0",
     Form::video,
     Scenario::line,
     on_terminal(),
     {entry('a', 0x1E), BREAK_ENTRY, entry('x', 0x2D)},
     0,
     "screen\\[.*@1,8:\\*Break\\*@2,1:Hit@2,5:any@2,9:key.*\\] output\\[\\] error\\[\\] given back\\[1\\] "
     "waits\\[3\\]"},
    {"Ctrl-Break noted by its handler beside its 0000h entry, DOS: one key",
     Form::video,
     Scenario::line,
     on_terminal(),
     {entry('a', 0x1E), entry('\0', 0, true), entry('x', 0x2D)},
     0,
     "screen\\[.*@1,8:\\*Break\\*@2,1:Hit@2,5:any@2,9:key.*\\] output\\[\\] error\\[\\] given back\\[1\\] "
     "waits\\[3\\]"},
    {"Ctrl-Break noted by its handler alone, DOS: *Break*, a key",
     Form::video,
     Scenario::line,
     on_terminal(),
     {entry('a', 0x1E), noted_break(), entry('x', 0x2D)},
     0,
     "screen\\[.*@1,8:\\*Break\\*@2,1:Hit@2,5:any@2,9:key.*\\] output\\[\\] error\\[\\] given back\\[1\\] "
     "waits\\[3\\]"},
    {"Ctrl-Break noted beside another key's entry, DOS: the break, then that key for the key wait",
     Form::video,
     Scenario::line,
     on_terminal(),
     {entry('a', 0x1E), entry('x', 0x2D, true)},
     0,
     "screen\\[.*@1,8:\\*Break\\*@2,1:Hit@2,5:any@2,9:key.*\\] output\\[\\] error\\[\\] given back\\[1\\] "
     "waits\\[2\\]"},
    {"a Ctrl-C that DOS took, noted by its handler, DOS: *Break*, a key",
     Form::video,
     Scenario::line,
     on_terminal(),
     {entry('a', 0x1E), control(1, 0), entry('x', 0x2D)},
     0,
     "screen\\[.*@1,8:\\*Break\\*@2,1:Hit@2,5:any@2,9:key.*\\] output\\[\\] error\\[\\] given back\\[1\\] "
     "waits\\[3\\]"},
    {"the end of the input at a line, DOS: a break without the key wait",
     Form::video,
     Scenario::line,
     on_terminal(),
     {entry('a', 0x1E)},
     0,
     "screen\\[.*@1,8:\\*Break\\*@2,1:Hit@2,5:any@2,9:key.*\\] output\\[\\] error\\[\\] given back\\[1\\] "
     "waits\\[3\\]"},
    {"Ctrl-C and Ctrl-Break at the question, DOS: keys like any other",
     Form::video,
     Scenario::question,
     on_terminal(),
     {entry('\x03', 0x2E), BREAK_ENTRY, entry('y', 0x15)},
     ANSWERED_STATUS,
     "screen\\[[^*]*\\] output\\[\\] error\\[\\] given back\\[1\\] waits\\[3\\]"},
    {"the report on the console, DOS: on the screen, then its key wait",
     Form::video,
     Scenario::report_and_key,
     on_terminal(),
     {entry('x', 0x2D)},
     REPORT_STATUS,
     "screen\\[.*@1,1:Row@1,5:one.*@3,1:Disk@3,6:full.*@5,1:Hit@5,5:any.*\\] output\\[\\] error\\[\\] given "
     "back\\[1\\] waits\\[1\\]"},
    {"the report with standard output redirected, DOS: on the screen and on standard output, no key wait",
     Form::video,
     Scenario::report_and_key,
     redirected(false, true),
     {entry('x', 0x2D)},
     REPORT_STATUS,
     "screen\\[[^H]*@3,1:Disk@3,6:full[^H]*\\] output\\[\r\nDisk full in module KESTREL  at address "
     "2000:0200\r\n\\] error\\[\\] given back\\[1\\] "
     "waits\\[0\\]"},
    {"the report with standard input redirected, DOS: on the screen, no key wait",
     Form::video,
     Scenario::report_and_key,
     redirected(true, false),
     {bytes("x")},
     REPORT_STATUS,
     "screen\\[[^H]*@3,1:Disk@3,6:full[^H]*\\] output\\[\\] error\\[\\] given back\\[1\\] waits\\[0\\]"},
    {"the report in a script, DOS: on the screen and on standard output, no key wait",
     Form::video,
     Scenario::report_and_key,
     redirected(true, true),
     {bytes("x")},
     REPORT_STATUS,
     "screen\\[[^H]*@3,1:Disk@3,6:full[^H]*\\] output\\[\r\nDisk full in module KESTREL  at address "
     "2000:0200\r\n\\] error\\[\\] given back\\[1\\] "
     "waits\\[0\\]"},
};

TEST(ConsolePaths, EndAsTheConsoleOwes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int run_rows = 0;
    for (const PathCase& c : CASES) {
        if (c.form != BUILT_FORM) continue;
        ++run_rows;
        SCOPED_TRACE(c.name);
        std::string locale_path;
        if (c.locale != nullptr) {
            std::string refusal;
            locale_path = made_locales::locale_directory(c.locale, refusal);
            if (locale_path.empty()) {
                ADD_FAILURE() << refusal;
                continue;
            }
        }
        EXPECT_EXIT(
            {
                // A terminal of TERM's kind, whatever the tests run in, that is asked no question.
                setenv("TERM", "vt220", 1);
                if (c.locale != nullptr) {
                    setenv("LOCPATH", locale_path.c_str(), 1);
                    setenv("LC_ALL", c.locale, 1);
                }
                fake_terminal_edge::use({c.streams, c.inputs, c.alone});
                run(c.scenario);
            },
            ::testing::ExitedWithCode(c.status), c.handed);
    }
    EXPECT_GT(run_rows, 0);
}

// A terminal that TERM says is asked its cursor's style: the answers, which come only after the key that ends
// the run, are read before the terminal is given back, and the style they report is the one given back.
TEST(ConsolePaths, TheTerminalsAnswersAreReadBeforeTheEnd) {
    if (BUILT_FORM != Form::bytes) GTEST_SKIP() << "only a terminal that speaks in bytes is asked";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("TERM", "xterm", 1);
            fake_terminal_edge::use({on_terminal(), {bytes("y"), bytes("\x1bP1$r6 q\x1b\\\x1b[0n")}});
            run(Scenario::question);
        },
        ::testing::ExitedWithCode(ANSWERED_STATUS),
        "screen\\[\\^\\[\\?2004h\\^7\\^P\\$q q.*given back\\[1\\] waits\\[[0-9]+\\] shape back\\[\\^\\[6 "
        "q\\]");
}

// Over a slow link the answers may come well after the key that ends the run (keys typed ahead, a round trip
// of more than a second): they are still read, not left for the shell's prompt.
TEST(ConsolePaths, AnswersOverASlowLinkAreReadBeforeTheEnd) {
    if (BUILT_FORM != Form::bytes) GTEST_SKIP() << "only a terminal that speaks in bytes is asked";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("TERM", "xterm", 1);
            fake_terminal_edge::use(
                {on_terminal(), {bytes("y"), bytes("\x1bP1$r6 q\x1b\\\x1b[0n")}, false, {0, 2000}});
            run(Scenario::question);
        },
        ::testing::ExitedWithCode(ANSWERED_STATUS),
        "given back\\[1\\] waits\\[[0-9]+\\] shape back\\[\\^\\[6 q\\]");
}

}  // namespace
}  // namespace kestrel
