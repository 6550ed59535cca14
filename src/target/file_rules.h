// The rules the target core lays over the platform's file calls, the same on every system: what a system's
// error number stands for, which name in another letter case stands for BBS.EXE where names keep their case,
// and what a write on a write-protected disk is refused as.
#pragma once

#include <string_view>

#include "target/errors.h"
#include "target/failure.h"

namespace kestrel::target {

// The error that the system's number `code` stands for when it ended `step`, by the platform's `table`:
// the error of its row, else the table's rule for the field's offset refused, else `other`.
Error error_for(const ErrorTable& table, int code, Step step);

// A file call's failure with its error named: the system's number it carries looked up in this platform's
// table, and then dropped, so that a rule laid over the named error stands.
Failure named(Failure failure);

// Whether `candidate` differs from `name` only in the letter case of A to Z (the exact name does not count)
// and comes before `best`, the one picked so far (none when empty), in byte order: of several, the first is
// picked, so that every run picks the same one.
bool better_other_case(std::string_view candidate, std::string_view name, std::string_view best);

// The error of a failed write on a file whose open settled for a weaker access because of `weakened_by`: on
// a write-protected disk, a write that the handle's access refuses is the disk's refusal.
Error write_refusal(Error error, Error weakened_by);

}  // namespace kestrel::target
