// The usage and version texts; the words that differ from platform to platform come from usage_*.cpp.
#include "entry/usage.h"

#include "entry/usage_platform.h"

namespace kestrel::usage {

std::string help_text() {
    std::string text =
        "Usage: kestrel [DIRECTORY [MESSAGE...]]\n"
        "  or:  kestrel ";
    // This finishes the "or:" line begun above, so the platform's text carries no line end; the
    // next literal opens with it.
    text += platform::HELP_REQUEST;
    // The width 27 and the offset 112693 are typed into this text, not taken from the constants in
    // target, so a change to those must be repeated here by hand.
    text +=
        "\n"
        "  or:  kestrel --show DIRECTORY\n"
        "  or:  kestrel --set [--force] DIRECTORY MESSAGE...\n"
        "Show the saver line of a TriBBS 3.xx board (27 bytes at offset 112693 of its\n"
        "BBS.EXE) and replace it.\n"
        "\n";
    // The paragraph ends its own last line, so the newline that opens the next literal leaves a
    // blank line before the options.
    text += platform::DIALOGUE;
    text +=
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
        "  2    a usage error; a message that the saver line cannot hold";
    // The literal above stops in the middle of status 2's line. The platform's piece must end that
    // line, even when it has nothing to add, or status 255 would run on behind it.
    text += platform::CANNOT_DRAW;
    text += "  255  a file operation on BBS.EXE failed (the error report)";
    // This closes status 255's line in the same way; the newline added after it then makes the
    // blank line before the examples.
    text += platform::NOT_TRUSTED;
    text += "\n";
    // The examples bring their own final line end, and main writes the text without adding one.
    text += platform::EXAMPLES;
    return text;
}

std::string version_text() {
    std::string text = "kestrel ";
    text += KESTREL_VERSION;
    // The leading newline ends the line that holds the version, which is appended bare.
    text += "\nA saver-line editor for TriBBS 3.xx, from the KESTREL developers; MIT licence.\n";
    return text;
}

}  // namespace kestrel::usage
