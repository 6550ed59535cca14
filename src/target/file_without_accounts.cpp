// The file calls that only POSIX answers, for Windows and DOS: neither runs the program as a superuser over
// another account's links, and at their prompts Tab and "~" keep their plain meaning, so the directory prompt
// completes nothing.
#include "target/file.h"

namespace kestrel::target::file {

bool as_superuser() {
    return false;
}

Place look_in(const std::string&, const std::string&) {
    return {};
}

std::optional<std::string> link_target(const std::string&) {
    return std::nullopt;
}

std::string account_name(std::uint32_t) {
    return {};
}

std::string group_name(std::uint32_t) {
    return {};
}

bool lists_directories() {
    return false;
}

std::vector<std::string> directory_names(const std::string&) {
    return {};
}

std::optional<std::string> home_directory(const std::string&) {
    return std::nullopt;
}

}  // namespace kestrel::target::file
