// The program's arguments as a POSIX or Windows command line gives them: options in the style of GNU tools
// before the board's directory, "--" to end them, then the directory, whole, and the words of the message.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace kestrel::options {

enum class Mode {
    dialogue,     // the dialogue, with the directory and the message when given
    help_screen,  // "?" or "/?" alone: the help screen, then the dialogue with it as the directory
    usage,        // -h, --help
    version,      // -V, --version
    show,         // --show DIR
    set,          // --set DIR MESSAGE..., with --force also over a field that holds no saver line
    usage_error,
};

struct Request {
    Mode mode = Mode::dialogue;
    std::string directory;  // the first operand, whole; empty when none was given
    std::string message;    // the further operands joined by single spaces, each word's own spaces kept
    std::string error;      // for usage_error: one line that names what is wrong
    bool force = false;     // --force, only with --set
};

// The arguments after the program's name.
Request parse(std::span<const std::string> arguments);

// The arguments as a Windows command line meant them: a `"` in the directory operand ends the directory there
// and the text after it, spaces between words kept as typed, is the message's first words. Windows file names
// never hold a quote, so the only way one gets there is `"D:\my board\" hello`, where the split keeps the
// quote after a backslash and runs the rest of the line into the directory.
std::vector<std::string> with_quote_ending_directory(std::span<const std::string> arguments);

}  // namespace kestrel::options
