// The system's own error numbers as the target's errors: errno on POSIX, the codes of GetLastError on
// Windows, DOS's error codes. One table per system, in the platform's errors source file, with the rule for a
// number the table does not name; the target core looks them up (file_rules.h).
#pragma once

#include <span>

#include "target/failure.h"

namespace kestrel::target {

// One row of the platform's table: a system code and the error it stands for.
struct CodeMeaning {
    int code;
    Error error;
};

// What a platform's numbers stand for.
struct ErrorTable {
    std::span<const CodeMeaning> meanings;
    // The number with which a positioned read or write refuses the field's offset; 0 where none does.
    int transfer_refusal = 0;
    // A number that the table does not name is, at the move to the field, the refusal of that move.
    bool unnamed_at_seek_refused = false;
};

// The platform's table.
const ErrorTable& error_table();

}  // namespace kestrel::target
