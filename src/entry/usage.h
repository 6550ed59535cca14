// The texts of -h/--help and -V/--version: plain lines for standard output, no screen drawn.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::usage {

std::string help_text();
std::string version_text();

// The line after a usage error's own, on standard error.
constexpr std::string_view HINT = "Try 'kestrel --help' for more information.";

}  // namespace kestrel::usage
