/*
 * Feeds argument vectors to parse and compares the mode, directory, message and error of the
 * Request it returns with tables of expected values. Separate tests cover lines that parse, the
 * force flag, lines that are refused, and the rewriting that with_quote_ending_directory does on
 * arguments before parse sees them. The tests share no state: each row is parsed on its own, and
 * shown puts its arguments into the trace of a failed check. The quote test also chains the two
 * functions, rewriting first and parsing second.
 */
#include "entry/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::options {
namespace {

// A command line that parses without error, and the request it must give. It has no field for the
// error, which the loop requires to be empty for each row.
struct Case {
    std::vector<std::string> arguments;
    Mode mode;
    std::string directory;
    std::string message;
};

// Brackets keep empty arguments and outer spaces visible in a trace: "dir", "", "x" gives
// [dir][][x], and no arguments at all give an empty text.
std::string shown(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments)
        text += "[" + argument + "]";
    return text;
}

// Message words are joined by one space and keep their own: "  two" and "words " give "  two words
// ", and an empty word before "x" gives " x". "?" asks for the help screen only as the sole
// argument: with a second word, a trailing space or "--" before it, it is a directory. Of --help
// and --version the first one met decides and the rest is not examined, so -hV is usage, -Vh is
// version, and --frob after --help is no error.
TEST(Options, FormsOfTheCommandLine) {
    // An empty message is still a message: --set with "b" and "" is accepted here, while --set
    // with "b" alone is an error in the table further down.
    const Case cases[] = {
        {{}, Mode::dialogue, "", ""},
        {{"/srv/board"}, Mode::dialogue, "/srv/board", ""},
        // The directory is one argument, spaces and all; the words after it are the message.
        {{"my board", "HELLO"}, Mode::dialogue, "my board", "HELLO"},
        {{"/srv/Board", "golden", "haven"}, Mode::dialogue, "/srv/Board", "golden haven"},
        {{"dir", "  two", "words "}, Mode::dialogue, "dir", "  two words "},
        {{"dir", ""}, Mode::dialogue, "dir", ""},
        {{"dir", "", "x"}, Mode::dialogue, "dir", " x"},
        {{"?"}, Mode::help_screen, "?", ""},
        {{"/?"}, Mode::help_screen, "/?", ""},
        {{"?", "x"}, Mode::dialogue, "?", "x"},
        {{"? "}, Mode::dialogue, "? ", ""},
        // Options stand before the directory only: after it every word is the message's.
        {{"dir", "--help"}, Mode::dialogue, "dir", "--help"},
        {{"dir", "-V", "--frob"}, Mode::dialogue, "dir", "-V --frob"},
        {{"-"}, Mode::dialogue, "-", ""},
        {{"--"}, Mode::dialogue, "", ""},
        {{"--", "-board", "--MSG"}, Mode::dialogue, "-board", "--MSG"},
        {{"--", "?"}, Mode::dialogue, "?", ""},
        {{"-h"}, Mode::usage, "", ""},
        {{"--help"}, Mode::usage, "", ""},
        {{"-hV"}, Mode::usage, "", ""},
        {{"--help", "--frob"}, Mode::usage, "", ""},
        {{"--show", "--help"}, Mode::usage, "", ""},
        {{"-V"}, Mode::version, "", ""},
        {{"--version", "dir", "msg"}, Mode::version, "", ""},
        {{"-Vh"}, Mode::version, "", ""},
        {{"--show", "/srv/board"}, Mode::show, "/srv/board", ""},
        {{"--show", "--show", "b"}, Mode::show, "b", ""},
        {{"--show", "--", "-board"}, Mode::show, "-board", ""},
        {{"--set", "b", "Golden", " Haven "}, Mode::set, "b", "Golden  Haven "},
        {{"--set", "--", "-b", "--"}, Mode::set, "-b", "--"},
        {{"--set", "b", ""}, Mode::set, "b", ""},
    };
    for (const Case& c : cases) {
        const Request request = parse(c.arguments);
        SCOPED_TRACE(shown(c.arguments));
        EXPECT_EQ(request.mode, c.mode);
        EXPECT_EQ(request.directory, c.directory);
        EXPECT_EQ(request.message, c.message);
        // A request that carries an error fails here even when its other fields match.
        EXPECT_EQ(request.error, "");
    }
}

// --force, before or after --set, as often as given; the dialogue and --show never carry it.
TEST(Options, ForceGoesWithSet) {
    struct ForceCase {
        std::vector<std::string> arguments;
        bool force;
    };
    // Position decides: the last word of the fourth row is message text, and the flag is true
    // there because of the two given before "--".
    const ForceCase cases[] = {
        {{"--set", "b", "m"}, false},           {{"--set", "--force", "b", "m"}, true},
        {{"--force", "--set", "b", "m"}, true}, {{"--force", "--set", "--force", "--", "b", "--force"}, true},
        {{"--set", "b", "--force"}, false},  // after the directory, a word of the message
    };
    for (const ForceCase& c : cases) {
        const Request request = parse(c.arguments);
        SCOPED_TRACE(shown(c.arguments));
        EXPECT_EQ(request.mode, Mode::set);
        EXPECT_EQ(request.force, c.force);
    }
    // After the directory the word is plain message text, so it neither sets the flag nor raises
    // the error that --force without --set gives before the directory.
    const std::vector<std::string> dialogue = {"dir", "--force"};
    EXPECT_FALSE(parse(dialogue).force);
}

// Options are read from left to right and a bad one stops the reading: --frob is reported though
// --help follows, and -xh fails at x. Long names must be whole, so --hel is not taken for --help.
// An empty directory counts as missing for --show.
TEST(Options, ErrorsNameWhatIsWrong) {
    struct ErrorCase {
        std::vector<std::string> arguments;
        std::string error;
    };
    // A control byte is printed as \x and two upper-case hex digits, so a line feed becomes \x0A
    // and a tab \x09.
    const ErrorCase cases[] = {
        {{"--frobnicate"}, "kestrel: unrecognized option '--frobnicate'"},
        {{"--frob", "--help"}, "kestrel: unrecognized option '--frob'"},
        {{"--hel"}, "kestrel: unrecognized option '--hel'"},
        {{"-x"}, "kestrel: invalid option -- 'x'"},
        // Control bytes are named, not sent: the line stays one line of text.
        {{"--a\nb\x1b[2J"}, "kestrel: unrecognized option '--a\\x0Ab\\x1B[2J'"},
        {{"-\t"}, "kestrel: invalid option -- '\\x09'"},
        {{"-?"}, "kestrel: invalid option -- '?'"},
        {{"-xh"}, "kestrel: invalid option -- 'x'"},
        {{"--help=yes"}, "kestrel: option '--help' takes no argument"},
        {{"--show=/srv/board"}, "kestrel: option '--show' takes no argument"},
        {{"--show"}, "kestrel: --show needs the board's directory"},
        {{"--show", ""}, "kestrel: --show needs the board's directory"},
        {{"--show", "--"}, "kestrel: --show needs the board's directory"},
        {{"--show", "a", "b"}, "kestrel: extra operand 'b'"},
        {{"--set"}, "kestrel: --set needs the board's directory"},
        {{"--set", "b"}, "kestrel: --set needs a message after the directory"},
        {{"--show", "--set", "b", "m"}, "kestrel: --show and --set exclude each other"},
        {{"--set", "--show", "b"}, "kestrel: --show and --set exclude each other"},
        {{"--force", "b", "m"}, "kestrel: --force goes only with --set"},
        {{"--show", "--force", "b"}, "kestrel: --force goes only with --set"},
        {{"--force"}, "kestrel: --force goes only with --set"},
        {{"--force=yes", "--set", "b", "m"}, "kestrel: option '--force' takes no argument"},
        {{"--set", "--force", "b"}, "kestrel: --set needs a message after the directory"},
    };
    for (const ErrorCase& c : cases) {
        const Request request = parse(c.arguments);
        SCOPED_TRACE(shown(c.arguments));
        EXPECT_EQ(request.mode, Mode::usage_error);
        EXPECT_EQ(request.error, c.error);
    }
}

// `"D:\my board\" hello` as CommandLineToArgvW splits it: the backslash before the quote is taken, the quote
// kept, and the rest of the line runs into the directory.
TEST(Options, AQuoteEndsTheDirectory) {
    // Equal vectors in a row mean that the arguments must come back unchanged.
    struct QuoteCase {
        std::vector<std::string> split;
        std::vector<std::string> meant;
    };
    // The first quote in the directory cuts it: the text before it is the directory, and the text
    // after it becomes one argument, placed before the remaining ones. Spaces right after the
    // quote go and later ones stay, so "  two  words " becomes "two  words "; if only spaces
    // follow, no argument is added. Options and "--" are passed over on the way to the directory,
    // which is why -" stays whole.
    const QuoteCase cases[] = {
        {{"D:\\my board\" hello"}, {"D:\\my board", "hello"}},
        {{"D:\\my board\"  two  words "}, {"D:\\my board", "two  words "}},
        {{"D:\\my board\" hello", "world"}, {"D:\\my board", "hello", "world"}},
        {{"D:\\my board\""}, {"D:\\my board"}},
        {{"D:\\my board\"   "}, {"D:\\my board"}},
        {{"D:\\board\"", "hello"}, {"D:\\board", "hello"}},
        {{"\"hello"}, {"", "hello"}},
        {{"a\"b\"c"}, {"a", "b\"c"}},
        {{"--set", "D:\\my board\" Golden Haven"}, {"--set", "D:\\my board", "Golden Haven"}},
        {{"--show", "--", "D:\\x\" y"}, {"--show", "--", "D:\\x", "y"}},
        // Only the directory: a quote in the message is the message's.
        {{"D:\\board", "say \"hi\""}, {"D:\\board", "say \"hi\""}},
        {{"--set", "--"}, {"--set", "--"}},
        {{}, {}},
        {{"-\""}, {"-\""}},
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(shown(c.split));
        EXPECT_EQ(with_quote_ending_directory(c.split), c.meant);
    }
    // As the options read it: the dialogue upper-cases the message later, --set keeps it, and --show takes
    // no message.
    const std::vector<std::string> set = {"--set", "D:\\my board\" hello"};
    const Request written = parse(with_quote_ending_directory(set));
    EXPECT_EQ(written.mode, Mode::set);
    EXPECT_EQ(written.directory, "D:\\my board");
    EXPECT_EQ(written.message, "hello");
    const std::vector<std::string> show = {"--show", "D:\\my board\" hello"};
    const Request shown_line = parse(with_quote_ending_directory(show));
    // The text cut off has become a second operand, which --show refuses like any other.
    EXPECT_EQ(shown_line.mode, Mode::usage_error);
    EXPECT_EQ(shown_line.error, "kestrel: extra operand 'hello'");
}

}  // namespace
}  // namespace kestrel::options
