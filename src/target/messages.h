// The report's messages: what a sysop reads at the end of a failed run says what went wrong in the words of
// a DOS board (path, file, disk, device), whichever system the board runs on.
#pragma once

#include <string_view>

#include "target/failure.h"

namespace kestrel::target {

// The message for `error`; "Path/File access error" for an error that names nothing more precise.
std::string_view message_for(Error error);

}  // namespace kestrel::target
