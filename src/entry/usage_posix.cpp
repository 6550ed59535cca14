// The usage text's words for POSIX: the shell's quotes, the terminal and TERM, the manual page.
#include "entry/usage_platform.h"

namespace kestrel::usage::platform {

// The quotes are part of the text shown. A bare ? is a pattern to the shell, which would replace
// it with a one-character file name if the current directory holds one.
const std::string_view HELP_REQUEST = "'?'";

const std::string_view DIALOGUE =
    "Without --show or --set, a dialogue on the terminal shows the stored line and\n"
    "asks for what the command line leaves out: the board's directory, then the new\n"
    "line. At the question Y writes it, N asks again, Q leaves the file alone. A\n"
    "MESSAGE given here is upper-cased, as the DOS prompt hands it over. '?' alone\n"
    "shows the help screen first. With standard input not a terminal the answers\n"
    "are read from it; with standard output not a terminal the last screen goes\n"
    "there as plain text, and the dialogue is drawn on the terminal of standard\n"
    "input, if it is one.\n";

// It opens with a semicolon because it continues status 2's line in help_text; the seven spaces
// align the further lines with the descriptions there.
const std::string_view CANNOT_DRAW =
    "; a terminal\n"
    "       that cannot draw the dialogue (TERM unset, empty or dumb)\n";

const std::string_view NOT_TRUSTED =
    ";\n"
    "       as root, a link or a second name in a board directory that another\n"
    "       account may change, refused (a line on standard error)\n";

// The quotes keep the message one argument. Without them parse would join the three words with
// single spaces to the same text, but runs of spaces would be lost.
const std::string_view EXAMPLES =
    "Example: kestrel --set /srv/board 'THE GOLDEN HAVEN'; kestrel --show /srv/board\n"
    "The manual: man kestrel\n";

}  // namespace kestrel::usage::platform
