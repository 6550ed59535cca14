// The usage and version texts.
#include "entry/usage.h"

namespace kestrel::usage {

std::string_view help_text() {
    return "Usage: kestrel [DIRECTORY [MESSAGE...]]\n"
           "  or:  kestrel '?'\n"
           "  or:  kestrel --show DIRECTORY\n"
           "  or:  kestrel --set [--force] DIRECTORY MESSAGE...\n"
           "Show the saver line of a TriBBS 3.xx board (27 bytes at offset 112693 of its\n"
           "BBS.EXE) and replace it.\n"
           "\n"
           "Without --show or --set, a dialogue on the terminal shows the stored line and\n"
           "asks for what the command line leaves out: the board's directory, then the new\n"
           "line. At the question Y writes it, N asks again, Q leaves the file alone. A\n"
           "MESSAGE given here is upper-cased, as the DOS prompt hands it over. '?' alone\n"
           "shows the help screen first. With standard input not a terminal the answers\n"
           "are read from it; with standard output not a terminal the last screen goes\n"
           "there as plain text, and the dialogue is drawn on the terminal of standard\n"
           "input, if it is one.\n"
           "\n"
           "  --show DIRECTORY         print the stored saver line and a line end\n"
           "  --set DIRECTORY MESSAGE  write MESSAGE (its words joined by single spaces,\n"
           "                           case kept) fitted as a line typed at the prompt:\n"
           "                           cut to 27 characters, centred between spaces;\n"
           "                           only over a saver line: not where BBS.EXE ends\n"
           "                           before the field's end or the field holds a byte\n"
           "                           below 32 (nothing written, status 1)\n"
           "  --force                  with --set: write over such a byte too\n"
           "  -h, --help               show this text and exit\n"
           "  -V, --version            show the version and exit\n"
           "  --                       end the options, for a DIRECTORY that starts with '-'\n"
           "\n"
           "Exit status:\n"
           "  0    the dialogue ended normally (written, quit, or broken off);\n"
           "       --show or --set succeeded\n"
           "  1    --show or --set found no BBS.EXE in DIRECTORY; --set found no saver\n"
           "       line there; --show, --help or --version could not write standard\n"
           "       output (a line on standard error)\n"
           "  2    a usage error; a message that the saver line cannot hold; a terminal\n"
           "       that cannot draw the dialogue (TERM unset, empty or dumb)\n"
           "  255  a file operation on BBS.EXE failed (the error report)\n"
           "\n"
           "Example: kestrel --set /srv/board 'THE GOLDEN HAVEN'; kestrel --show /srv/board\n"
           "The manual: man kestrel\n";
}

std::string version_text() {
    std::string text = "kestrel ";
    text += KESTREL_VERSION;
    text += "\nA saver-line editor for TriBBS 3.xx, from the KESTREL developers; MIT licence.\n";
    return text;
}

}  // namespace kestrel::usage
