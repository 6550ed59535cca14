// Reading the command tail and splitting it at its first space.
#include "entry/command_tail.h"

namespace kestrel::command_tail {

std::string read_command_tail(std::string_view raw) {
    const std::size_t first = raw.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    raw.remove_prefix(first);
    // The explicit length of 2 keeps the NUL in the set: built from the bare literal, the view
    // would end before it and only a carriage return would stop the text. With neither byte
    // present, find_first_of gives npos and the whole rest is kept.
    return std::string(raw.substr(0, raw.find_first_of(std::string_view("\r\0", 2))));
}

bool is_help_request(std::string_view tail) {
    return tail == "?" || tail == "/?";
}

TailSplit split_command_tail(std::string_view tail) {
    TailSplit split;
    const std::size_t space = tail.find(' ');
    if (space == std::string_view::npos) {
        split.install_dir = tail;
        return split;
    }
    split.install_dir = tail.substr(0, space);
    // For a space at the very end, space + 1 equals the tail's size, which substr accepts, so the
    // message is empty. "C:\BBS  HI" gives the message " HI".
    split.message = tail.substr(space + 1);
    return split;
}

}  // namespace kestrel::command_tail
