// The usage text's words for Windows: cmd's double quotes, the console, a board on a drive letter.
#include "entry/usage_platform.h"

namespace kestrel::usage::platform {

// The argument split removes these quotes, so parse sees a lone ? and chooses the help screen.
const std::string_view HELP_REQUEST = "\"?\"";

// In the quoted example the split reads \" as a literal quote, giving the one argument D:\my
// board" HELLO. with_quote_ending_directory then cuts it into D:\my board and HELLO.
const std::string_view DIALOGUE =
    "Without --show or --set, a dialogue on the console shows the stored line and\n"
    "asks for what the command line leaves out: the board's directory, then the new\n"
    "line. At the question Y writes it, N asks again, Q leaves the file alone. A\n"
    "MESSAGE given here is upper-cased, as the DOS prompt hands it over. \"?\" alone\n"
    "shows the help screen first. A quote inside DIRECTORY ends it there, as in\n"
    "\"D:\\my board\\\" HELLO: the rest is the message. With standard input not the\n"
    "console the answers are read from it; with standard output not the console\n"
    "the last screen goes there as plain text, and the dialogue is drawn on the\n"
    "console, if standard input is the console.\n";

// Nothing is added to status 2 here, but the line end is still needed, since help_text appends
// status 255 directly after it.
const std::string_view CANNOT_DRAW = "\n";

const std::string_view NOT_TRUSTED = "\n";

// Backslashes are doubled for the compiler: a single one before the t of tribbs would become a
// tab.
const std::string_view EXAMPLES =
    "Examples: kestrel --set D:\\tribbs \"THE GOLDEN HAVEN\"\n"
    "          kestrel --show D:\\tribbs\n";

}  // namespace kestrel::usage::platform
