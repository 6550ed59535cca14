// The command line as a Unix tool's: the directory as one argument, --help and --version, --show and --set
// for scripts, usage errors, and the statuses and streams each of them uses. Standard error is the terminal
// here, so what the program says there is read off the screen; standard output goes to a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "dialogue.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;

const std::string HINT = "Try 'kestrel --help' for more information.";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> entries_of(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

// --- the directory, whole ---------------------------------------------------------------------------------

// "my board" and "my" side by side: the quoted directory is the one written, its first word is not touched.
TEST(DirectoryArgument, WithASpaceIsOneDirectory) {
    testing::Board spaced = testing::make_board(STORED, 140000, "BBS.EXE", 1);
    testing::Board first_word = testing::make_board(STORED, 140000, "BBS.EXE", 2);
    const std::filesystem::path parent =
        spaced.dir.parent_path() / ("kestrel-pair-" + std::to_string(getpid()));
    std::filesystem::create_directory(parent);
    std::filesystem::rename(spaced.dir, parent / "my board");
    std::filesystem::rename(first_word.dir, parent / "my");
    spaced.dir = parent / "my board";
    spaced.exe = spaced.dir / "BBS.EXE";
    first_word.dir = parent / "my";
    first_word.exe = first_word.dir / "BBS.EXE";

    auto session = run({"my board", "hello", "there"}, in_directory(parent));
    ASSERT_TRUE(wait_for_question(*session)) << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 4), trimmed(NEW_LABEL + fit("HELLO THERE")));
    pty::send(*session, "y");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    testing::expect_field(spaced, fit("HELLO THERE"));
    testing::expect_unchanged(first_word);
    std::filesystem::remove_all(parent);
}

// --- --help, --version
// --------------------------------------------------------------------------------------

class HelpAndVersion : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(HelpAndVersion, GoToStandardOutputWithStatusZeroAndNoTerminal) {
    const Captured run = run_captured(GetParam());
    EXPECT_EQ(run.exit.code, 0) << pty::to_string(run.exit);
    // Not a byte to the terminal: no screen cleared, no mode changed, nothing on standard error.
    EXPECT_EQ(run.session->output, "");
    EXPECT_EQ(run.text.find('\x1b'), std::string::npos) << run.text;
    ASSERT_FALSE(run.text.empty());
    EXPECT_EQ(run.text.back(), '\n');
    const std::vector<std::string> lines = lines_of(run.text);
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 80u) << line;
    const std::string& option = GetParam().front();
    if (option == "-V" || option == "--version") {
        ASSERT_EQ(lines.size(), 2u) << run.text;
        EXPECT_EQ(lines[0], std::string("kestrel ") + KESTREL_VERSION);
        EXPECT_NE(lines[1].find("MIT licence"), std::string::npos) << lines[1];  // the terms it comes under
        return;
    }
    ASSERT_GE(lines.size(), 4u) << run.text;
    EXPECT_EQ(lines[0], "Usage: kestrel [DIRECTORY [MESSAGE...]]");
    EXPECT_EQ(lines[1], "  or:  kestrel '?'");
    EXPECT_EQ(lines[2], "  or:  kestrel --show DIRECTORY");
    EXPECT_EQ(lines[3], "  or:  kestrel --set [--force] DIRECTORY MESSAGE...");
    for (const char* status : {"  0    ", "  1    ", "  2    ", "  255  "}) {
        const bool found = std::any_of(lines.begin(), lines.end(), [status](const std::string& line) {
            return line.starts_with(status);
        });
        EXPECT_TRUE(found) << "no line for the status \"" << status << "\"";
    }
    // Status 255 without the error report: a superuser's refusal of a file it does not trust.
    EXPECT_NE(run.text.find("as root, a link or a second name in a board directory"), std::string::npos)
        << run.text;
}

INSTANTIATE_TEST_SUITE_P(Options, HelpAndVersion,
                         ::testing::Values(std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"},
                                           std::vector<std::string>{"--help", "/srv/board", "x"},
                                           std::vector<std::string>{"--version"},
                                           std::vector<std::string>{"-V"}));

// --- a standard output that cannot be written
// ---------------------------------------------------------------

// Standard output on a full disk (/dev/full): the failed write is named on standard error (the terminal
// here), and a script that saves the line with --show does not take it for done.
class FullOutput : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(FullOutput, NamesTheErrorOnStandardErrorWithStatusOne) {
    testing::Board board = testing::make_board(STORED);
    std::vector<std::string> args = GetParam();
    if (args.front() == "--show") args.push_back(board.dir.string());
    pty::Options to_full;
    to_full.output_file = "/dev/full";
    auto session = dialogue::run(args, to_full);
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 1) << pty::to_string(exit);
    expect_screen(*session, {"kestrel: standard output: No space left on device"});
    testing::expect_unchanged(board);
    testing::remove_board(board);
}

INSTANTIATE_TEST_SUITE_P(Options, FullOutput,
                         ::testing::Values(std::vector<std::string>{"--help"},
                                           std::vector<std::string>{"--version"},
                                           std::vector<std::string>{"--show"}));

// The dialogue from a script with its transcript on a full disk: the line is written as answered, the status
// is the dialogue's own, and standard error says that the transcript was lost.
TEST(FullOutput, TheDialoguesTranscriptIsNamedOnStandardErrorWithTheDialoguesStatus) {
    testing::Board board = testing::make_board(STORED);
    pty::Options scripted;
    scripted.input_is_pipe = true;
    scripted.output_file = "/dev/full";
    auto session = dialogue::run({board.dir.string(), "HELLO"}, scripted);
    pty::send(*session, "y");
    pty::close_input(*session);
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 0) << pty::to_string(exit);
    expect_screen(*session, {"kestrel: standard output: No space left on device"});
    testing::expect_field(board, fit("HELLO"));
    testing::remove_board(board);
}

// --- usage errors -----------------------------------------------------------------------------------------

struct UsageError {
    std::vector<std::string> args;  // "BOARD" stands for the board's directory
    std::string line;
};

void PrintTo(const UsageError& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.args);
}

class UsageErrors : public ::testing::TestWithParam<UsageError> {
  protected:
    void SetUp() override { board = testing::make_board(STORED); }
    void TearDown() override { testing::remove_board(board); }
    testing::Board board;
};

TEST_P(UsageErrors, NameWhatIsWrongOnStandardErrorWithStatusTwo) {
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args)
        if (arg == "BOARD") arg = board.dir.string();
    const Captured run = run_captured(args);
    EXPECT_EQ(run.exit.code, 2) << pty::to_string(run.exit);
    EXPECT_EQ(run.text, "");
    expect_screen(*run.session, {GetParam().line, HINT});
    testing::expect_unchanged(board);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, UsageErrors,
    ::testing::Values(UsageError{{"--frobnicate"}, "kestrel: unrecognized option '--frobnicate'"},
                      UsageError{{"-x", "BOARD", "HELLO"}, "kestrel: invalid option -- 'x'"},
                      UsageError{{"-?"}, "kestrel: invalid option -- '?'"},
                      UsageError{{"--show"}, "kestrel: --show needs the board's directory"},
                      UsageError{{"--show", "BOARD", "HELLO"}, "kestrel: extra operand 'HELLO'"},
                      UsageError{{"--set", "BOARD"}, "kestrel: --set needs a message after the directory"},
                      UsageError{{"--set", "--show", "BOARD", "HI"},
                                 "kestrel: --show and --set exclude each other"}));

// --- --show ---------------------------------------------------------------------------------------------

// The field's code page 437 bytes as the UTF-8 locale writes them, the control range as its glyphs, a zero
// byte blank: all 27 characters and a line end.
TEST(Show, PrintsTheStoredLineInTheLocalesEncoding) {
    const std::string field = std::string(
                                  "Caf\x82 \xb0\xb1\xb2 \x9c"
                                  "5 \x01\x02 ",
                                  15) +
                              std::string(12, '\0');
    testing::Board board = testing::make_board(field);
    const Captured run = run_captured({"--show", board.dir.string()});
    EXPECT_EQ(run.exit.code, 0) << pty::to_string(run.exit);
    EXPECT_EQ(run.text, "Caf\u00e9 \u2591\u2592\u2593 \u00a35 \u263a\u263b " + std::string(12, ' ') + "\n");
    EXPECT_EQ(run.session->output, "");
    testing::expect_unchanged(board);
    testing::remove_board(board);
}

// Outside a UTF-8 locale printable ASCII shows as itself and every other byte as the ASCII stand-in of its
// glyph (é as e, ← for ESC as <, ☺ as o): an escape sequence stored in the field never reaches the terminal.
TEST(Show, OutsideUtf8ShowsPrintableAsciiAndStandIns) {
    const std::string field = std::string("Caf\x82 \x1b[2J \x01", 12) + std::string(15, '\0');
    testing::Board board = testing::make_board(field);
    pty::Options c_locale;
    c_locale.environment = {{"LANG", "C"}};
    const Captured run = run_captured({"--show", board.dir.string()}, c_locale);
    EXPECT_EQ(run.exit.code, 0) << pty::to_string(run.exit);
    EXPECT_EQ(run.text, "Cafe <[2J o" + std::string(16, ' ') + "\n");
    testing::remove_board(board);
}

// After "--", a directory may start with "-".
TEST(Show, TakesADirectoryThatStartsWithAMinusAfterTheEndOfOptions) {
    testing::Board board = testing::make_board(STORED);
    const std::filesystem::path dashed = board.dir.parent_path() / ("-board-" + std::to_string(getpid()));
    std::filesystem::rename(board.dir, dashed);
    board.dir = dashed;
    board.exe = dashed / "BBS.EXE";
    const Captured run =
        run_captured({"--show", "--", dashed.filename().string()}, in_directory(dashed.parent_path()));
    EXPECT_EQ(run.exit.code, 0) << pty::to_string(run.exit);
    EXPECT_EQ(run.text, STORED + "\n");
    testing::remove_board(board);
}

// --- without BBS.EXE ------------------------------------------------------------------------------------

class NoBoard : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(NoBoard, EndsWithStatusOneAndCreatesNothing) {
    testing::Board empty = testing::make_board(STORED);
    std::filesystem::remove(empty.exe);
    std::vector<std::string> args = GetParam();
    args.insert(args.begin() + 1, empty.dir.string());
    const Captured run = run_captured(args);
    EXPECT_EQ(run.exit.code, 1) << pty::to_string(run.exit);
    EXPECT_EQ(run.text, "");
    expect_screen(*run.session, {"kestrel: no BBS.EXE in " + empty.dir.string()});
    EXPECT_TRUE(entries_of(empty.dir).empty());
    testing::remove_board(empty);
}

// A directory's control bytes are named, not sent: the terminal is not cleared behind the line.
TEST(NoBoardNamed, ControlBytesOfTheDirectoryAreShownAsEscapes) {
    const Captured run = run_captured({"--show", "/no/such\x1b[2J\tboard"});
    EXPECT_EQ(run.exit.code, 1) << pty::to_string(run.exit);
    expect_screen(*run.session, {"kestrel: no BBS.EXE in /no/such\\x1B[2J\\x09board"});
}

// A file where the directory should be: nothing there, as for a missing directory.
TEST(NoBoardNamed, AFileInPlaceOfTheDirectoryIsNoBoard) {
    testing::Board board = testing::make_board(STORED);
    const Captured run = run_captured({"--show", board.exe.string()});
    EXPECT_EQ(run.exit.code, 1) << pty::to_string(run.exit);
    expect_screen(*run.session, {"kestrel: no BBS.EXE in " + board.exe.string()});
    testing::remove_board(board);
}

// A board the user may not search is no missing board: the open's report, status 255, as any file
// operation that fails; the sysop is sent to the permission, not to look for a file that is there. Run as an
// ordinary user (nobody, when the tests run as root, whom a mode does not stop). A directory that may be
// searched but not read hides a bbs.exe in another letter case just as well.
struct Unreachable {
    const char* name;
    std::vector<std::string> command;  // the option, then any words after the directory
    mode_t directory_mode;
    const char* file_name;
};

void PrintTo(const Unreachable& c, std::ostream* out) {
    *out << c.name;
}

class UnreachableBoard : public ::testing::TestWithParam<Unreachable> {};

TEST_P(UnreachableBoard, EndsWithTheOpensReportAndStatus255) {
    testing::Board board = testing::make_board(STORED, 140000, GetParam().file_name);
    ASSERT_EQ(chmod(board.dir.c_str(), GetParam().directory_mode), 0);
    std::vector<std::string> argv = testing::as_ordinary_user();
    argv.push_back(KESTREL_BINARY);
    argv.push_back(GetParam().command.front());
    argv.push_back(board.dir.string());
    argv.insert(argv.end(), GetParam().command.begin() + 1, GetParam().command.end());
    auto session = pty::start(argv);
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 255) << pty::to_string(exit);
    expect_screen(*session, {"Path/File access error in module KESTREL  at address 1000:0100"});
    ASSERT_EQ(chmod(board.dir.c_str(), 0700), 0);
    testing::expect_unchanged(board);
    testing::remove_board(board);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UnreachableBoard,
    ::testing::Values(Unreachable{"show_unsearchable", {"--show"}, 0, "BBS.EXE"},
                      Unreachable{"set_unsearchable", {"--set", "HELLO"}, 0, "BBS.EXE"},
                      Unreachable{"show_unreadable_other_case", {"--show"}, 0711, "bbs.exe"},
                      Unreachable{"set_unreadable_other_case", {"--set", "HELLO"}, 0711, "bbs.exe"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Commands, NoBoard,
                         ::testing::Values(std::vector<std::string>{"--show"},
                                           std::vector<std::string>{"--set", "HELLO"}));

// --- --set ----------------------------------------------------------------------------------------------

struct SetCase {
    std::vector<std::string> words;
    std::string field;  // the field afterwards
};

void PrintTo(const SetCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.words);
}

class Set : public ::testing::TestWithParam<SetCase> {};

TEST_P(Set, WritesTheMessageFittedAsATypedLine) {
    testing::Board board = testing::make_board(STORED);
    std::vector<std::string> args = {"--set", board.dir.string()};
    args.insert(args.end(), GetParam().words.begin(), GetParam().words.end());
    const Captured run = run_captured(args);
    EXPECT_EQ(run.exit.code, 0) << pty::to_string(run.exit);
    EXPECT_EQ(run.text, "");
    EXPECT_EQ(run.session->output, "");
    testing::expect_field(board, GetParam().field);
    testing::remove_board(board);
}

INSTANTIATE_TEST_SUITE_P(Messages, Set,
                         ::testing::Values(
                             // Case kept, the words joined by single spaces, centred.
                             SetCase{{"Golden", "Haven"}, fit("Golden Haven")},
                             SetCase{{"  lead", "trail  "}, fit("  lead trail  ")},
                             SetCase{{"a message of forty bytes, cut at twenty-seven"},
                                     "a message of forty bytes, c"},
                             SetCase{{"caf\u00e9", "\u00a3", "\u2591"}, fit("caf\x82 \x9c \xb0")},
                             // Empty, as an empty typed line: the stored line is kept.
                             SetCase{{""}, STORED}));

// What --show prints for the bytes 32 to 255 --set takes back as the same bytes, so that a script can save a
// line and put it back: every such byte, 27 to a field.
TEST(SetWhatShowPrinted, LeavesTheFieldByteForByteAsItWas) {
    for (unsigned first = 0x20; first <= 0xFF; first += testing::FIELD_WIDTH) {
        std::string field;
        for (unsigned byte = first; field.size() < testing::FIELD_WIDTH; ++byte)
            field += static_cast<char>(byte <= 0xFF ? byte : 'x');
        testing::Board board = testing::make_board(field);
        const Captured shown = run_captured({"--show", board.dir.string()});
        ASSERT_EQ(shown.exit.code, 0) << pty::to_string(shown.exit);
        ASSERT_TRUE(shown.text.ends_with("\n"));
        const std::string printed = shown.text.substr(0, shown.text.size() - 1);
        // Another line in the field first, so that only the --set can bring the bytes back.
        board.original.replace(testing::FIELD_OFFSET, testing::FIELD_WIDTH, STORED);
        testing::write_file(board.exe, board.original);
        const Captured set = run_captured({"--set", board.dir.string(), printed});
        EXPECT_EQ(set.exit.code, 0) << "from byte " << first << ": " << pty::dump_screen(*set.session);
        testing::expect_field(board, field);
        testing::remove_board(board);
    }
}

TEST(SetRefused, AMessageTheFieldCannotHoldEndsWithStatusTwo) {
    testing::Board board = testing::make_board(STORED);
    const Captured run = run_captured({"--set", board.dir.string(), "tab\there"});
    EXPECT_EQ(run.exit.code, 2) << pty::to_string(run.exit);
    expect_screen(*run.session, {"kestrel: message refused: character 4 (U+0009) is a control character"});
    testing::expect_unchanged(board);
    testing::remove_board(board);
}

// --set over what may be no saver line: a script has no sysop to look at what it overwrites.

// A line on standard error as the terminal's 80 columns wrap it.
std::vector<std::string> wrapped(const std::string& line) {
    std::vector<std::string> rows;
    for (std::size_t start = 0; start < line.size(); start += 80)
        rows.push_back(line.substr(start, 80));
    return rows;
}

struct Overwrite {
    const char* name;
    std::size_t size;                  // of BBS.EXE
    std::string field;                 // its bytes at the field, as far as the file reaches
    std::vector<std::string> options;  // the directory and the message follow them
    std::string message;
    std::string refusal;  // what follows "kestrel: BBS.EXE in DIR"; empty where the message is written
};

void PrintTo(const Overwrite& c, std::ostream* out) {
    *out << c.name;
}

const std::string ENDS_BEFORE = " ends before the saver line (offset 112693): nothing written";
std::string no_saver_line(const std::string& byte, int column) {
    return " holds no saver line at offset 112693 (byte 0x" + byte + " at column " + std::to_string(column) +
           "): is it a TriBBS 3.xx board? --force writes it anyway";
}
const std::string ZEROS(testing::FIELD_WIDTH, '\0');
const std::string WITH_ESCAPE = std::string(STORED).replace(4, 1, "\x1b");
const std::string WITH_UNIT_SEPARATOR = std::string(STORED).replace(26, 1, "\x1f");
// The bytes the program may store: a space, the house glyph and code page 437's upper half.
const std::string TEXT_BYTES = " \x7f\x80\xb0\xff" + std::string(22, 'A');
constexpr std::size_t OFFSET = testing::FIELD_OFFSET;

const Overwrite OVERWRITES[] = {
    // A file that ends before the field's end is no board, whatever --force says; an empty message, which
    // keeps the stored line, would lengthen it too.
    {"thousand_bytes", 1000, "", {"--set"}, "HELLO", ENDS_BEFORE},
    {"thousand_bytes_empty_message", 1000, "", {"--set"}, "", ENDS_BEFORE},
    {"thousand_bytes_forced", 1000, "", {"--set", "--force"}, "HELLO", ENDS_BEFORE},
    {"ends_at_the_field", OFFSET, "", {"--force", "--set"}, "HELLO", ENDS_BEFORE},
    {"ends_one_byte_short", OFFSET + 26, STORED, {"--set"}, "HELLO", ENDS_BEFORE},
    {"ends_one_byte_short_forced", OFFSET + 26, STORED, {"--set", "--force"}, "", ENDS_BEFORE},
    // A zero or control byte, which the program never writes there: the first one named, columns counted
    // from 1 as the screen counts them.
    {"zeros", 140000, ZEROS, {"--set"}, "HELLO", no_saver_line("00", 1)},
    {"zeros_empty_message", 140000, ZEROS, {"--set"}, "", no_saver_line("00", 1)},
    {"escape_at_column_5", 140000, WITH_ESCAPE, {"--set"}, "HELLO", no_saver_line("1B", 5)},
    {"unit_separator_at_column_27", 140000, WITH_UNIT_SEPARATOR, {"--set"}, "HELLO", no_saver_line("1F", 27)},
    // --force writes such a field; the field's end at the file's end is a whole field.
    {"zeros_forced", 140000, ZEROS, {"--force", "--set"}, "HELLO", ""},
    {"escape_forced", 140000, WITH_ESCAPE, {"--set", "--force"}, "HELLO", ""},
    {"zeros_forced_empty_message", 140000, ZEROS, {"--set", "--force"}, "", ""},
    {"text_bytes", 140000, TEXT_BYTES, {"--set"}, "HELLO", ""},
    {"ends_at_the_fields_end", OFFSET + 27, STORED, {"--set"}, "HELLO", ""},
};

class SetOverwrite : public ::testing::TestWithParam<Overwrite> {};

TEST_P(SetOverwrite, WritesOnlyOverASaverLineOrWhenForced) {
    const Overwrite& c = GetParam();
    testing::Board board = testing::make_board(c.field, c.size);
    std::vector<std::string> args = c.options;
    args.push_back(board.dir.string());
    args.push_back(c.message);
    const Captured run = run_captured(args);
    EXPECT_EQ(run.text, "");
    if (c.refusal.empty()) {
        EXPECT_EQ(run.exit.code, 0) << pty::dump_screen(*run.session);
        EXPECT_EQ(run.session->output, "");
        testing::expect_field(board, c.message.empty() ? c.field : fit(c.message));
    } else {
        EXPECT_EQ(run.exit.code, 1) << pty::to_string(run.exit);
        expect_screen(*run.session, wrapped("kestrel: BBS.EXE in " + board.dir.string() + c.refusal));
        testing::expect_unchanged(board);
    }
    testing::remove_board(board);
}

INSTANTIATE_TEST_SUITE_P(Fields, SetOverwrite, ::testing::ValuesIn(OVERWRITES),
                         [](const ::testing::TestParamInfo<Overwrite>& info) { return info.param.name; });

// A read-only BBS.EXE, written by an ordinary user (nobody, when the tests run as root): the report on
// standard error, status 255, and no key wait even with the terminal on standard input and output.
TEST(SetOnReadOnlyFile, EndsWithTheReportOnStandardErrorAndNoKeyWait) {
    testing::Board board = testing::make_board(STORED);
    ASSERT_EQ(chmod(board.dir.c_str(), 0755), 0);
    ASSERT_EQ(chmod(board.exe.c_str(), 0444), 0);
    std::vector<std::string> argv = testing::as_ordinary_user();
    for (const std::string& word :
         {std::string(KESTREL_BINARY), std::string("--set"), board.dir.string(), std::string("HELLO")})
        argv.push_back(word);

    // Standard output the terminal too: no "Hit any key", the program ends by itself.
    auto session = pty::start(argv);
    const pty::Exit exit = pty::wait_exit(*session);
    EXPECT_EQ(exit.code, 255) << pty::to_string(exit);
    const std::vector<std::string> rows = pty::screen_rows(*session);
    ASSERT_FALSE(rows.empty()) << pty::dump_screen(*session);
    EXPECT_TRUE(rows[0].starts_with("Path/File access error in module KESTREL  at address "))
        << pty::dump_screen(*session);
    EXPECT_EQ(pty::dump_screen(*session).find(HIT_ANY_KEY), std::string::npos) << pty::dump_screen(*session);
    testing::expect_unchanged(board);

    // The same with standard output in a file: the report is not there.
    pty::Options to_file;
    to_file.output_file = (board.dir.parent_path() / ("kestrel-set-" + std::to_string(getpid()))).string();
    auto redirected = pty::start(argv, to_file);
    EXPECT_EQ(pty::wait_exit(*redirected).code, 255);
    EXPECT_EQ(testing::read_file(to_file.output_file), "");
    EXPECT_TRUE(pty::row_text(*redirected, 1).starts_with("Path/File access error"))
        << pty::dump_screen(*redirected);
    std::filesystem::remove(to_file.output_file);
    ASSERT_EQ(chmod(board.exe.c_str(), 0644), 0);
    testing::remove_board(board);
}

}  // namespace
}  // namespace kestrel
