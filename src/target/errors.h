// The system's own error numbers as the target's errors: errno on POSIX, the codes of GetLastError on
// Windows. One table per system, in the platform's errors source file.
#pragma once

#include "target/failure.h"

namespace kestrel::target {

// The error that the system's number `code` stands for when it ended `step`.
Error error_for(int code, Step step);

}  // namespace kestrel::target
