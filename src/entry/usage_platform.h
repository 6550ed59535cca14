// The words of the usage text that differ from platform to platform: how its shells pass "?", where the
// dialogue is drawn, what may keep it from being drawn, what a superuser's run does not trust, and the
// examples. Each platform's usage_*.cpp fixes
// them.
#pragma once

#include <string_view>

namespace kestrel::usage::platform {

// "?" as this system's shells pass it on.
extern const std::string_view HELP_REQUEST;
// The paragraph on the dialogue, each line ended.
extern const std::string_view DIALOGUE;
// What follows status 2's usage error and refused message, up to the line's end: a terminal that cannot draw.
extern const std::string_view CANNOT_DRAW;
// What follows status 255's failed file operation, up to the line's end: as root, a board file not trusted.
extern const std::string_view NOT_TRUSTED;
// The examples, and where to read more.
extern const std::string_view EXAMPLES;

}  // namespace kestrel::usage::platform
