// KESTREL.COM under DOS, end to end: the screen read back from video memory is compared cell by cell with
// the screens the POSIX dialogue tests expect, BBS.EXE byte by byte, and the ERRORLEVEL. The main paths run
// in headless DOSBox 0.74 and again in DOSBox-X; the DOS-only paths (name limits, a directory named BBS.EXE,
// code page bytes in the tail, a board the emulator may not write) in DOSBox 0.74.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../e2e/board.h"
#include "../e2e/dialogue.h"
#include "dos_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;
using dos_test::Emulator;
using dos_test::Outcome;
using dos_test::Scenario;

const std::string REPORT = "Path/File access error in module KESTREL  at address 2000:0200";

// A drive C: holding KESTREL.COM and a board in its root directory, whose original bytes the checks of the
// field compare with.
class DosRun : public ::testing::Test {
  protected:
    void SetUp() override {
        drive = dos_test::make_drive();
        board = testing::make_board(STORED);
        testing::remove_board(board);
        board.exe = dos_test::put_file(drive, "BBS.EXE", board.original);
    }
    void TearDown() override { dos_test::remove_drive(drive); }

    // BBS.EXE moved to drive D:, which DOSBox-X mounts read-only.
    void move_board_to_drive_d() {
        std::filesystem::create_directory(drive / "D");
        std::filesystem::rename(board.exe, drive / "D" / "BBS.EXE");
        board.exe = drive / "D" / "BBS.EXE";
    }

    std::filesystem::path drive;
    testing::Board board;
};

// Row `i` (from 0) holds exactly `text` and blanks to the row's end.
void expect_row(const Outcome& outcome, std::size_t i, std::string text) {
    text.resize(outcome.rows[i].size(), ' ');
    EXPECT_EQ(outcome.rows[i], text) << "row " << i + 1 << "\n" << dos_test::show(outcome);
}

// Every row of the screen holds exactly these cells: the texts, blanks to the row's end, blank rows below.
void expect_cells(const Outcome& outcome, const std::vector<std::string>& rows,
                  std::size_t screen_rows = 25) {
    ASSERT_TRUE(outcome.ran) << dos_test::show(outcome);
    ASSERT_EQ(outcome.rows.size(), screen_rows) << dos_test::show(outcome);
    for (std::size_t i = 0; i < outcome.rows.size(); ++i)
        expect_row(outcome, i, i < rows.size() ? rows[i] : "");
}

// The top rows of the screen hold exactly these cells; what lies below is not looked at.
void expect_top_cells(const Outcome& outcome, const std::vector<std::string>& rows) {
    ASSERT_GE(outcome.rows.size(), rows.size()) << dos_test::show(outcome);
    for (std::size_t i = 0; i < rows.size(); ++i)
        expect_row(outcome, i, rows[i]);
}

// Whatever way the run ended, the Ctrl-Break, Ctrl-C and critical-error vectors and the cursor's shape are as
// KESTREL found them.
void expect_given_back(const Outcome& outcome) {
    EXPECT_EQ(outcome.vectors_after.size(), 6u);
    EXPECT_EQ(outcome.vectors_after, outcome.vectors_before);
    EXPECT_EQ(outcome.cursor_start, outcome.shape_before_start);
    EXPECT_EQ(outcome.cursor_end, outcome.shape_before_end);
    EXPECT_EQ(outcome.speaker, 0) << "the speaker is left sounding";
}

// The end of a normal run: the cursor shown again below the credits, in the shape it had at the start.
void expect_normal_end(const Outcome& outcome) {
    expect_given_back(outcome);
    EXPECT_EQ(outcome.status, 0) << dos_test::show(outcome);
    EXPECT_EQ(outcome.cursor_row, 8);
    EXPECT_EQ(outcome.cursor_col, 1);
}

const std::string LONG_FIRST = "a much longer first answer";
const std::string N_LOOP_ROW = overlay(NEW_PROMPT + LONG_FIRST, 1, NEW_PROMPT + "short");

// The main paths, the same on both emulators.
struct MainPath {
    const char* name;
    Scenario scenario;
    std::vector<std::string> screen;
    std::string field;  // empty: BBS.EXE unchanged
};

const MainPath MAIN_PATHS[] = {
    {"TypicalRun",
     {.tail = "C:\\ hello", .keys = "y"},
     {BANNER, OLD_LABEL + STORED, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3},
     fit("HELLO")},
    {"NLoop",
     {.tail = "C:\\", .keys = LONG_FIRST + "\rNshort\rY"},
     {BANNER, OLD_LABEL + STORED, N_LOOP_ROW, CHANGED, CREDITS_1, CREDITS_2, CREDITS_3},
     fitted("short", 11, 11)},
    {"Quit",
     {.tail = "C:\\ HELLO", .keys = "xq"},
     {BANNER, OLD_LABEL + STORED, "", UNCHANGED, CREDITS_1, CREDITS_2, CREDITS_3},
     ""},
};

class MainPaths : public DosRun, public ::testing::WithParamInterface<std::tuple<Emulator, MainPath>> {};

TEST_P(MainPaths, EndWithTheScreenTheFieldAndTheStatusOfThePosixDialogue) {
    const auto& [emulator, path] = GetParam();
    const Outcome outcome = dos_test::run(drive, path.scenario, emulator);
    expect_cells(outcome, path.screen);
    expect_normal_end(outcome);
    if (path.field.empty()) {
        testing::expect_unchanged(board);
    } else {
        testing::expect_field(board, path.field);
    }
}

INSTANTIATE_TEST_SUITE_P(Dos, MainPaths,
                         ::testing::Combine(::testing::Values(Emulator::dosbox, Emulator::dosbox_x),
                                            ::testing::ValuesIn(MAIN_PATHS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Emulator::dosbox ? "DOSBox_"
                                                                                            : "DOSBoxX_") +
                                    std::get<1>(info.param).name;
                         });

// Older DOS versions: 2.11 has no sharing modes and no extended errors, and before 3.30 there is no commit,
// so the write is put on the disk by closing a duplicate of the handle.
class OlderDos : public DosRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(OlderDos, WritesTheFieldAsDosFiveDoes) {
    const Outcome outcome = dos_test::run(
        drive, {.tail = "C:\\ hello", .keys = "y", .setup = std::string("VER SET ") + GetParam()},
        Emulator::dosbox);
    expect_cells(outcome, {BANNER, OLD_LABEL + STORED, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    expect_normal_end(outcome);
    testing::expect_field(board, fit("HELLO"));
}

INSTANTIATE_TEST_SUITE_P(Dos, OlderDos, ::testing::Values("2 11", "3 10"), [](const auto& info) {
    std::string name = std::string("Dos_") + info.param;
    name[name.find(' ')] = '_';
    return name;
});

// Older video cards: Hercules in mode 7 (video memory at B000h, the cursor's own scan lines), CGA and EGA;
// CGA keeps no last row at 40:84h, which then counts as 25 rows.
class VideoCard : public DosRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(VideoCard, ShowsTheDialogueOnItsScreen) {
    const Outcome outcome =
        dos_test::run(drive, {.tail = "C:\\ hello", .keys = "y", .machine = GetParam()}, Emulator::dosbox);
    expect_cells(outcome, {BANNER, OLD_LABEL + STORED, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    expect_normal_end(outcome);
    testing::expect_field(board, fit("HELLO"));
}

INSTANTIATE_TEST_SUITE_P(Dos, VideoCard, ::testing::Values("hercules", "cga", "ega"),
                         [](const auto& info) { return std::string(info.param); });

// A screen of 50 rows, as the BIOS data area gives it: the dialogue stands on the same rows, and every other
// row of the taller screen is blank.
TEST_F(DosRun, TallScreenOfDosBoxX) {
    const Outcome outcome = dos_test::run(
        drive, {.tail = "C:\\ hello", .keys = "y", .setup = "MODE CON COLS=80 LINES=50"}, Emulator::dosbox_x);
    expect_cells(outcome, {BANNER, OLD_LABEL + STORED, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3}, 50);
    expect_normal_end(outcome);
    testing::expect_field(board, fit("HELLO"));
}

// Two thousand answers of N: each round's texts go back to the heap, which would run out after a dozen
// rounds if they did not.
TEST_F(DosRun, ManyAnswersOfNReuseTheHeap) {
    constexpr int ROUNDS = 2000;
    std::string keys;
    for (int round = 0; round < ROUNDS; ++round)
        keys += "answer " + std::to_string(round) + "\rN";
    const Outcome outcome =
        dos_test::run(drive, {.tail = "C:\\", .keys = keys + "last\rY"}, Emulator::dosbox);
    const std::string prompt_row =
        overlay(NEW_PROMPT + "answer " + std::to_string(ROUNDS - 1), 1, NEW_PROMPT + "last");
    expect_cells(outcome, {BANNER, OLD_LABEL + STORED, prompt_row, CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    expect_normal_end(outcome);
    testing::expect_field(board, fit("last"));
}

TEST_F(DosRun, HelpThenTheDirectoryPromptUntilADirectoryHoldsTheBoard) {
    // The key "x" ends the help screen; "/?" is then a directory without a board, and so is C:\NOWHERE: a
    // beep and the prompt again over the longer answer; the empty answer is the root of the current drive.
    const Outcome outcome =
        dos_test::run(drive, {.tail = "/?", .keys = "xC:\\NOWHERE\r\rhi\rq"}, Emulator::dosbox);
    const std::string prompt_row = overlay(BANNER, 1, DIRECTORY_PROMPT + "C:\\NOWHERE");
    expect_cells(outcome, {prompt_row, OLD_LABEL + STORED, NEW_PROMPT + "hi", UNCHANGED, CREDITS_1, CREDITS_2,
                           CREDITS_3});
    expect_normal_end(outcome);
    testing::expect_unchanged(board);
}

TEST_F(DosRun, ShortBoardGivesZeroBytesAndTheWriteExtendsIt) {
    // The file ends 7 bytes into the field.
    board.original.resize(testing::FIELD_OFFSET + 7);
    dos_test::put_file(drive, "BBS.EXE", board.original);
    const Outcome outcome = dos_test::run(drive, {.tail = "C:\\ HELLO", .keys = "y"}, Emulator::dosbox);
    const std::string stored = STORED.substr(0, 7) + std::string(20, '\0');
    expect_cells(outcome, {BANNER, OLD_LABEL + stored, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    expect_normal_end(outcome);
    const std::string now = testing::read_file(board.exe);
    EXPECT_EQ(now.size(), testing::FIELD_OFFSET + testing::FIELD_WIDTH);
    EXPECT_EQ(now.substr(0, testing::FIELD_OFFSET), board.original.substr(0, testing::FIELD_OFFSET));
    EXPECT_EQ(now.substr(testing::FIELD_OFFSET), fit("HELLO"));
}

TEST_F(DosRun, NameOfSixtyFourBytesIsSearchedFor) {
    // "C:\" + six names of eight letters + "\BBS.EXE": 64 bytes.
    const std::string dir = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";
    ASSERT_EQ((dir + "\\BBS.EXE").size(), 64u);
    const std::string deep = "        THE DEEP BOARD     ";
    testing::Board deep_board = testing::make_board(deep, 140000, "BBS.EXE", 2);
    testing::remove_board(deep_board);
    deep_board.exe = dos_test::put_file(drive, dir.substr(3) + "\\BBS.EXE", deep_board.original);
    const Outcome outcome = dos_test::run(drive, {.tail = dir + " HI", .keys = "y"}, Emulator::dosbox);
    expect_cells(outcome, {BANNER, OLD_LABEL + deep, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    expect_normal_end(outcome);
    testing::expect_field(deep_board, fit("HI"));
    testing::expect_unchanged(board);
}

// Directories from the tail that hold no board the search can accept: the directory prompt follows, and the
// message of the tail is kept.
struct NoBoard {
    const char* name;
    std::string directory;   // as the tail names it
    std::string board_path;  // what is made there: a board, or a folder
    bool folder;
};

const NoBoard NO_BOARDS[] = {
    // One byte over the limit: 65 bytes, never searched for, although the board is there.
    {"NameOfSixtyFiveBytes", "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFF.X",
     "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFF.X\\BBS.EXE", false},
    {"DirectoryNamedBbsExe", "C:\\BOARD", "BOARD\\BBS.EXE", true},
};

class NoBoardThere : public DosRun, public ::testing::WithParamInterface<NoBoard> {};

TEST_P(NoBoardThere, BringsTheDirectoryPromptAndKeepsTheMessage) {
    const NoBoard& c = GetParam();
    ASSERT_EQ(c.directory.size() + 8 > 64, !c.folder);
    testing::Board other = testing::make_board("        ANOTHER BOARD      ", 140000, "BBS.EXE", 3);
    testing::remove_board(other);
    if (c.folder) {
        std::filesystem::create_directories(drive / "BOARD" / "BBS.EXE");
    } else {
        other.exe = dos_test::put_file(drive, c.board_path, other.original);
    }
    const Outcome outcome =
        dos_test::run(drive, {.tail = c.directory + " HI", .keys = "C:\\\ry"}, Emulator::dosbox);
    expect_cells(outcome, {overlay(BANNER, 1, DIRECTORY_PROMPT + "C:\\"), OLD_LABEL + STORED, "", CHANGED,
                           CREDITS_1, CREDITS_2, CREDITS_3});
    expect_normal_end(outcome);
    testing::expect_field(board, fit("HI"));
    if (!c.folder) testing::expect_unchanged(other);
}

INSTANTIATE_TEST_SUITE_P(Dos, NoBoardThere, ::testing::ValuesIn(NO_BOARDS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DosRun, CodePageBytesOfTheTailGoIntoTheFieldAsTheyAre) {
    // A-umlaut, o-umlaut, e-acute, a box corner, the house: the tail is code page 437 already; only a to z
    // change.
    const std::string message = "\x8e\x94\x82\xc9\x7f ok";
    const Outcome outcome = dos_test::run(drive, {.tail = "C:\\ " + message, .keys = "y"}, Emulator::dosbox);
    expect_cells(outcome, {BANNER, OLD_LABEL + STORED, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    expect_normal_end(outcome);
    testing::expect_field(board, fit("\x8e\x94\x82\xc9\x7f OK"));
}

TEST_F(DosRun, ControlByteInTheTailIsRefusedBeforeAnythingIsWritten) {
    // Esc: one of the control bytes that a batch line carries through to the command tail.
    const Outcome outcome = dos_test::run(drive, {.tail = "C:\\ BAD\x1bLINE", .keys = "y"}, Emulator::dosbox);
    ASSERT_TRUE(outcome.ran) << dos_test::show(outcome);
    EXPECT_EQ(outcome.status, 2) << dos_test::show(outcome);
    // The refusal on standard error, which DOS always writes to the console.
    const std::string refusal = "kestrel: message refused: character 4 (U+001B) is a control character";
    EXPECT_TRUE(std::any_of(outcome.rows.begin(), outcome.rows.end(), [&](const std::string& row) {
        return row.starts_with(refusal);
    })) << dos_test::show(outcome);
    expect_given_back(outcome);
    testing::expect_unchanged(board);
}

// DOSBox never calls INT 24h, so CRIT.COM stands in for a DOS whose device fails: the existence test, the
// open and the write each meet a critical error, and the handlers' answers and the errors reported are
// checked under DOS 5, 3.00 and 2.11.
TEST_F(DosRun, CriticalErrorsAreAnsweredAndReportedAsTheirRows) {
    const Outcome outcome =
        dos_test::run(drive, {.program = "CRIT", .output_to_file = true}, Emulator::dosbox);
    ASSERT_TRUE(outcome.ended) << outcome.log;
    EXPECT_EQ(outcome.output,
              "existence test: ok\r\nexistence test, DOS 2.11: ok\r\nopen, not ready: ok\r\n"
              "open, fail not allowed: ok\r\nopen, DOS 3.00: ok\r\nopen, DOS 2.11: ok\r\n"
              "write, write-protected: ok\r\n");
    EXPECT_EQ(outcome.status, 0);
    expect_given_back(outcome);
    testing::expect_unchanged(board);
}

// A board that may not be written: in DOSBox 0.74 the user running it lacks write permission for the host
// file (DOSBox opens it for reading and writing with error 5), in DOSBox-X it lies on a drive mounted
// read-only. The open settles for reading only, the stored line is shown, and the confirmed write ends the
// run with the report on the screen and, redirected, in OUT.TXT too.
class ReadOnlyBoard : public DosRun, public ::testing::WithParamInterface<std::tuple<Emulator, bool>> {};

TEST_P(ReadOnlyBoard, IsReadButTheWriteEndsTheRunWithTheReport) {
    const auto [emulator, redirected] = GetParam();
    Scenario scenario{.tail = "C:\\ HELLO", .keys = "y", .output_to_file = redirected};
    if (emulator == Emulator::dosbox) {
        if (geteuid() != 0) GTEST_SKIP() << "dropping to an unprivileged user needs root";
        ASSERT_EQ(chmod(board.exe.c_str(), 0444), 0);
        scenario.unprivileged = true;
    } else {
        move_board_to_drive_d();
        scenario.tail = "D:\\ HELLO";
    }
    const Outcome outcome = dos_test::run(drive, scenario, emulator);
    // The tidied rows, then the report from the row below the print position; no key wait, as standard input
    // is a file.
    expect_cells(outcome, {BANNER, OLD_LABEL + STORED, "", REPORT});
    EXPECT_EQ(outcome.output, redirected ? "\r\n" + REPORT + "\r\n" : "");
    EXPECT_EQ(outcome.status, 255) << dos_test::show(outcome);
    expect_given_back(outcome);
    testing::expect_unchanged(board);
}

// Not DOSBox-X with the output redirected: that run ends with the emulator's own crash one time in five.
INSTANTIATE_TEST_SUITE_P(Dos, ReadOnlyBoard,
                         ::testing::Values(std::tuple(Emulator::dosbox, false),
                                           std::tuple(Emulator::dosbox, true),
                                           std::tuple(Emulator::dosbox_x, false)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Emulator::dosbox ? "DOSBox_"
                                                                                            : "DOSBoxX_") +
                                    (std::get<1>(info.param) ? "OutputRedirected" : "OutputOnScreen");
                         });

// The report at the console of DOSBox-X: standard input and output are the console, so the prompt to hit a
// key follows, the key typed right after Y is dropped, and the run ends with the next one, leaving none.
TEST_F(DosRun, ReportAtTheConsoleWaitsForAKey) {
    move_board_to_drive_d();
    Scenario scenario{.tail = "D:\\ HELLO", .console_input = true};
    // The clock counts from the program's start, which a busy emulator reaches late: the keys wait for it.
    scenario.presses = {"see 5 " + QUESTION, "type y", "type x", "wait 1500", "type z"};
    const Outcome outcome = dos_test::run(drive, scenario, Emulator::dosbox_x);
    expect_cells(outcome, {BANNER, OLD_LABEL + STORED, "", REPORT, "", HIT_ANY_KEY});
    EXPECT_EQ(outcome.status, 255) << dos_test::show(outcome);
    EXPECT_FALSE(outcome.key_left);
    // The run lasted until the key pressed 1.5 s after Y: at least most of a second of the BIOS clock.
    EXPECT_GE(outcome.ticks, 14);
    EXPECT_EQ(outcome.cursor_row, 7);
    EXPECT_EQ(outcome.cursor_col, 1);
    expect_given_back(outcome);
    testing::expect_unchanged(board);
}

// An 8086 or an 80286, which lack the 32-bit registers that the program uses: the start-up says so on
// standard output and ends with status 255 before anything else runs.
class OldProcessor : public DosRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(OldProcessor, EndsTheRunWithAClearLine) {
    const Outcome outcome = dos_test::run(
        drive, {.tail = "C:\\ HELLO", .keys = "y", .output_to_file = true, .processor = GetParam()},
        Emulator::dosbox_x);
    ASSERT_TRUE(outcome.ended) << outcome.log;
    EXPECT_EQ(outcome.output, "KESTREL needs an 80386 or a later processor.\r\n");
    EXPECT_EQ(outcome.status, 255);
    testing::expect_unchanged(board);
}

INSTANTIATE_TEST_SUITE_P(DosBoxX, OldProcessor, ::testing::Values("8086", "286"),
                         [](const auto& info) { return std::string("Cpu_") + info.param; });

// The real keyboard of DOSBox-X: the console's keys as the PC gives them (extended keys, Ctrl-C, Ctrl-Break)
// while the program waits, giving its time slice back; the line editor's keys; Ctrl-Break and Ctrl-C at the
// question do nothing, either of them at the prompt breaks off the run, and the key wait of an interactive
// console follows, leaving no key behind.
class Keyboard : public DosRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(Keyboard, ThroughDosBoxX) {
    Scenario scenario{.tail = "C:\\", .console_input = true};
    scenario.presses = {"type hello world",
                        "ctrl left",
                        "ctrl end",
                        "key insert",
                        "key home",
                        "type my ",
                        "key end",
                        "key backspace",
                        "key enter",
                        "see 5 " + QUESTION,
                        "ctrl-break",
                        "ctrl c",
                        "type n",
                        "see 4 ",
                        "type bye",
                        GetParam(),
                        "see 4 " + HIT_ANY_KEY,
                        "type x"};
    const Outcome outcome = dos_test::run(drive, scenario, Emulator::dosbox_x);
    const std::string prompt_row = overlay(NEW_PROMPT + "my hello", 1, NEW_PROMPT + "bye*Break*");
    EXPECT_EQ(outcome.seen, (std::vector<std::string>{"Save Changes (Y/N/Q)?", "", HIT_ANY_KEY}));
    expect_cells(outcome, {BANNER, OLD_LABEL + STORED, prompt_row, HIT_ANY_KEY});
    EXPECT_EQ(outcome.status, 0) << dos_test::show(outcome);
    EXPECT_FALSE(outcome.key_left);
    EXPECT_EQ(outcome.cursor_row, 5);
    EXPECT_EQ(outcome.cursor_col, 1);
    expect_given_back(outcome);
    testing::expect_unchanged(board);
}

INSTANTIATE_TEST_SUITE_P(BreakAtThePrompt, Keyboard, ::testing::Values("ctrl c", "ctrl-break"),
                         [](const auto& info) {
                             return std::string(info.param) == "ctrl c" ? "CtrlC" : "CtrlBreak";
                         });

// A beep leaves the screen as it was: Up at the start of a typed line beeps, and the cell under the cursor
// still shows its character while the program runs (DOSBox-X blanks it on a bell rung through the video
// BIOS's teletype output).
TEST_F(DosRun, BeepLeavesTheCellUnderTheCursorOnTheScreen) {
    const std::string typed = NEW_PROMPT + "abc";
    Scenario scenario{.tail = "C:\\", .console_input = true};
    scenario.presses = {"type abc",  "see 3 " + typed,    "key home",  "key up",
                        "wait 1000", "key down",          "wait 1000", "see 3 " + typed,
                        "key enter", "see 5 " + QUESTION, "type q"};
    const Outcome outcome = dos_test::run(drive, scenario, Emulator::dosbox_x);
    ASSERT_TRUE(outcome.ran) << dos_test::show(outcome);
    ASSERT_EQ(outcome.seen.size(), 3u) << outcome.log;
    EXPECT_EQ(outcome.seen[0], typed);
    EXPECT_EQ(outcome.seen[1], typed) << "after the beeps of Up and Down";
    expect_top_cells(outcome,
                     {BANNER, OLD_LABEL + STORED, typed, UNCHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    EXPECT_EQ(outcome.status, 0) << dos_test::show(outcome);
    EXPECT_FALSE(outcome.key_left);
    expect_given_back(outcome);
    testing::expect_unchanged(board);
}

// Ctrl-Break while the bell sounds breaks off the run once the bell has ended: the speaker is silent
// afterwards, and the cell under the cursor kept its character.
TEST_F(DosRun, BreakDuringTheBellLeavesTheSpeakerSilent) {
    const std::string typed = NEW_PROMPT + "abc";
    Scenario scenario{.tail = "C:\\", .console_input = true};
    scenario.presses = {"type abc", "see 3 " + typed, "key home",
                        "key up",   "ctrl-break",     "see 4 Hit any key to return to system",
                        "type z"};
    const Outcome outcome = dos_test::run(drive, scenario, Emulator::dosbox_x);
    ASSERT_TRUE(outcome.ran) << dos_test::show(outcome);
    expect_top_cells(outcome,
                     {BANNER, OLD_LABEL + STORED, typed + "*Break*", "Hit any key to return to system"});
    EXPECT_EQ(outcome.status, 0) << dos_test::show(outcome);
    expect_given_back(outcome);
    testing::expect_unchanged(board);
}

// The rows of the screen after the run that hold "^C", for a failure's message. After a Ctrl-Break,
// DOSBox-X's own shell writes one "^C" line when the program has ended, whatever the program did;
// `emulators_own` allows that one line, and only on the row right below the program's last row, `after_row`.
std::vector<int> rows_with_ctrl_c(const Outcome& outcome, bool emulators_own, int after_row) {
    std::vector<int> found;
    for (std::size_t i = 0; i < outcome.rows.size(); ++i) {
        const std::string& row = outcome.rows[i];
        if (row.find("^C") == std::string::npos) continue;
        const int number = static_cast<int>(i) + 1;
        if (emulators_own && number == after_row + 1 && trimmed(row) == "^C") continue;
        found.push_back(number);
    }
    return found;
}

struct BreakCase {
    const char* name;
    const char* tail;    // what brings the typed line
    int row;             // the typed line's row
    std::string prompt;  // and its text before the typing
    const char* key;     // the break key
};

// Ctrl-C and Ctrl-Break at a typed line, through DOSBox-X's keyboard: while the program still runs,
// "*Break*" after what was typed and the key wait on the next row; one key ends the run with ERRORLEVEL 0,
// and is taken: no "^C" from DOS, and nothing left in the keyboard buffer for the DOS prompt.
class BreakAtATypedLine : public DosRun, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakAtATypedLine, WaitsForOneKeyAndLeavesNothingForDos) {
    const BreakCase& param = GetParam();
    const bool break_key = std::string(param.key) == "ctrl-break";
    const std::string typed = overlay(param.row == 1 ? BANNER : "", 1, param.prompt + "abc");
    const std::string broken = overlay(param.row == 1 ? BANNER : "", 1, param.prompt + "abc*Break*");
    Scenario scenario{.tail = param.tail, .console_input = true};
    scenario.presses = {"type abc",
                        "see " + std::to_string(param.row) + " " + typed,
                        param.key,
                        "see " + std::to_string(param.row + 1) + " " + HIT_ANY_KEY,
                        "see " + std::to_string(param.row) + " " + broken,
                        "type x"};
    const Outcome outcome = dos_test::run(drive, scenario, Emulator::dosbox_x);
    ASSERT_TRUE(outcome.ran) << dos_test::show(outcome);
    ASSERT_EQ(outcome.seen.size(), 3u) << outcome.log;
    EXPECT_EQ(outcome.seen[0], typed);
    EXPECT_EQ(outcome.seen[1], HIT_ANY_KEY) << "the key wait, while the program runs";
    EXPECT_EQ(outcome.seen[2], broken);
    EXPECT_EQ(outcome.rows[param.row - 1].substr(0, broken.size()), broken) << dos_test::show(outcome);
    EXPECT_EQ(outcome.rows[param.row].substr(0, HIT_ANY_KEY.size()), HIT_ANY_KEY) << dos_test::show(outcome);
    EXPECT_EQ(rows_with_ctrl_c(outcome, break_key, param.row + 1), std::vector<int>{})
        << dos_test::show(outcome);
    EXPECT_EQ(outcome.status, 0) << dos_test::show(outcome);
    EXPECT_FALSE(outcome.key_left);
    expect_given_back(outcome);
    testing::expect_unchanged(board);
}

INSTANTIATE_TEST_SUITE_P(
    DosBoxX, BreakAtATypedLine,
    ::testing::Values(BreakCase{"DirectoryPromptCtrlBreak", "", 1, DIRECTORY_PROMPT, "ctrl-break"},
                      BreakCase{"DirectoryPromptCtrlC", "", 1, DIRECTORY_PROMPT, "ctrl c"},
                      BreakCase{"NewLinePromptCtrlBreak", "C:\\", 3, NEW_PROMPT, "ctrl-break"},
                      BreakCase{"NewLinePromptCtrlC", "C:\\", 3, NEW_PROMPT, "ctrl c"}),
    [](const auto& info) { return std::string(info.param.name); });

// At the question Ctrl-C and Ctrl-Break do nothing, and DOS sees neither: Y then writes the field and the
// credits follow, with no "^C" on any row but the emulator's own after the end.
TEST_F(DosRun, BreakKeysAtTheQuestionLeaveNoTrace) {
    Scenario scenario{.tail = "C:\\ HELLO", .console_input = true};
    scenario.presses = {"see 5 " + QUESTION, "ctrl c", "ctrl-break", "ctrl c", "type y", "see 4 " + CHANGED};
    const Outcome outcome = dos_test::run(drive, scenario, Emulator::dosbox_x);
    ASSERT_TRUE(outcome.ran) << dos_test::show(outcome);
    ASSERT_EQ(outcome.seen.size(), 2u) << outcome.log;
    EXPECT_EQ(outcome.seen[1], CHANGED);
    expect_top_cells(outcome, {BANNER, OLD_LABEL + STORED, "", CHANGED, CREDITS_1, CREDITS_2, CREDITS_3});
    EXPECT_EQ(rows_with_ctrl_c(outcome, true, 7), std::vector<int>{}) << dos_test::show(outcome);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(outcome.key_left);
    expect_given_back(outcome);
    testing::expect_field(board, fit("HELLO"));
}

// The key waits that any key ends, the help screen's and the report's, Ctrl-Break ends too. The help screen
// goes on to the directory prompt, where Ctrl-C then breaks off the run.
TEST_F(DosRun, BreakKeyEndsTheHelpScreensWait) {
    Scenario scenario{.tail = "?", .console_input = true};
    scenario.presses = {"see 11 Press any key to continue...",
                        "ctrl-break",
                        "see 1 " + overlay(BANNER, 1, DIRECTORY_PROMPT),
                        "type d",
                        "see 1 " + overlay(BANNER, 1, DIRECTORY_PROMPT + "d"),
                        "ctrl c",
                        "see 2 " + HIT_ANY_KEY,
                        "type x"};
    const Outcome outcome = dos_test::run(drive, scenario, Emulator::dosbox_x);
    ASSERT_TRUE(outcome.ran) << dos_test::show(outcome);
    ASSERT_EQ(outcome.seen.size(), 4u) << outcome.log;
    EXPECT_EQ(outcome.seen[1], overlay(BANNER, 1, DIRECTORY_PROMPT)) << "the help screen's wait ended";
    EXPECT_EQ(outcome.seen[3], HIT_ANY_KEY);
    EXPECT_EQ(rows_with_ctrl_c(outcome, true, 2), std::vector<int>{}) << dos_test::show(outcome);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(outcome.key_left);
    expect_given_back(outcome);
}

// On a read-only board the report's key wait, ended by Ctrl-Break, ends the run with ERRORLEVEL 255.
TEST_F(DosRun, BreakKeyEndsTheReportsWait) {
    move_board_to_drive_d();
    Scenario scenario{.tail = "D:\\ HELLO", .console_input = true};
    // The report drops what is typed during its short pause, which the screen does not show: the key comes
    // well after it.
    scenario.presses = {"see 5 " + QUESTION, "type y", "see 6 " + HIT_ANY_KEY, "wait 1500", "ctrl-break"};
    const Outcome outcome = dos_test::run(drive, scenario, Emulator::dosbox_x);
    ASSERT_TRUE(outcome.ran) << dos_test::show(outcome);
    ASSERT_EQ(outcome.seen.size(), 2u) << outcome.log;
    EXPECT_EQ(outcome.seen[1], HIT_ANY_KEY);
    expect_top_cells(outcome, {BANNER, OLD_LABEL + STORED, "", REPORT, "", HIT_ANY_KEY});
    EXPECT_EQ(rows_with_ctrl_c(outcome, true, 6), std::vector<int>{}) << dos_test::show(outcome);
    EXPECT_EQ(outcome.status, 255) << dos_test::show(outcome);
    EXPECT_FALSE(outcome.key_left);
    expect_given_back(outcome);
    testing::expect_unchanged(board);
}

}  // namespace
}  // namespace kestrel
