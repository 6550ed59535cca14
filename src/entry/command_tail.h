// The command tail: what follows the program's name, read as the DOS prompt hands it over, and its split into
// the board's directory and the new message. The DOS build reads its command line so; POSIX and Windows read
// separate arguments (entry/options.h).
#pragma once

#include <string>
#include <string_view>

namespace kestrel::command_tail {

// Leading spaces skipped (byte 32 only), then the bytes up to a carriage return or a NUL.
std::string read_command_tail(std::string_view raw);

// "?" or "/?" as the whole tail.
bool is_help_request(std::string_view tail);

// At the tail's first space: the directory before it, the message everything after it, further spaces
// included. Without a space the whole tail is the directory.
struct TailSplit {
    std::string install_dir;
    std::string message;
};

TailSplit split_command_tail(std::string_view tail);

}  // namespace kestrel::command_tail
