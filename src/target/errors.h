// The system's own error numbers as the target's errors: errno on POSIX, the codes of GetLastError on
// Windows. One table per system, in the platform's errors source file.
#pragma once

#include <span>

#include "target/failure.h"

namespace kestrel::target {

// The error that the system's number `code` stands for when it ended `step`.
Error error_for(int code, Step step);

// One row of the platform's table: a system code and the error it stands for.
struct CodeMeaning {
    int code;
    Error error;
};

// The platform's table, every code it names, for its tests.
std::span<const CodeMeaning> error_table();

}  // namespace kestrel::target
