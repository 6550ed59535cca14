// The console's own ways to an end against a fake terminal edge (fake_terminal_edge.cpp, linked in place of
// the platform's): Ctrl-C and Ctrl-Break at a typed line, the end of the input, and the error report's three
// destinations, one row each. Each row runs in a child that the program's end ends; what the console handed
// the edge is written then, and matched. This executable is built once for each form an edge may speak in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "fake_terminal_edge.h"

namespace kestrel {
namespace {

enum class Form { bytes, records };
#ifdef KESTREL_RECORDS_FORM
constexpr Form BUILT_FORM = Form::records;
#else
constexpr Form BUILT_FORM = Form::bytes;
#endif

enum class Scenario {
    line,    // a typed line at a prompt, then the end
    report,  // a row, the error report, then the end with the report's status
};

constexpr int REPORT_STATUS = 255;
const char* const REPORT = "\r\nDisk full\r\n";

void run(Scenario scenario) {
    console::start();
    if (scenario == Scenario::line) {
        console::read_line("Name? ");
        console::end_program(1);  // not reached: the line is broken off
    }
    console::print_line("Row one");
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
};

TEST(ConsolePaths, EndAsTheConsoleOwes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int run_rows = 0;
    for (const PathCase& c : CASES) {
        if (c.form != BUILT_FORM) continue;
        ++run_rows;
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                fake_terminal_edge::use({c.streams, c.inputs});
                run(c.scenario);
            },
            ::testing::ExitedWithCode(c.status), c.handed);
    }
    EXPECT_GT(run_rows, 0);
}

}  // namespace
}  // namespace kestrel
