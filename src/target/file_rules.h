// The rules the target core lays over the platform's file calls, the same on every system: what a system's
// error number stands for, which name in another letter case stands for BBS.EXE where names keep their case,
// what a write on a write-protected disk is refused as, which directories a superuser's run does not trust
// with links, and which Windows names are patterns rather than paths.
#pragma once

#include <cstdint>
#include <string>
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
// a write-protected disk, a write that the handle's access refuses is the disk's refusal; on a file that
// another program holds (one running from it, or one that shares it only for reading), it is the hold.
Error write_refusal(Error error, Error weakened_by);

// Who besides the superuser may change a directory (make, remove or rename its names): its owner when that
// is not the superuser, else its group or every account when its mode lets them write.
enum class Changer { superuser_only, owner, group, anyone };
Changer who_may_change(std::uint32_t owner, bool group_writes, bool others_write);

// What a superuser's run holds against a name in a directory that `changer` may change: a symbolic link
// there may lead anywhere (a file only the superuser may write), and so may a second name of a file that
// is not the directory owner's own (a hard link to it), or that is the superuser's own in the superuser's
// directory that a group or anyone may write.
enum class Distrust { none, link, other_names };
struct Sighted {
    bool link = false;
    bool regular = false;
    std::uint64_t names = 1;
    bool owned_by_directory_owner = false;
    bool owned_by_superuser = false;
};
Distrust distrust(Changer changer, const Sighted& sighted);

// The line that tells a script why the file at `path` is not taken: `changer` as the words that name who
// may change its directory, `owner` the account the file belongs to.
std::string distrust_line(Distrust distrust, std::string_view path, std::string_view changer,
                          std::string_view owner);

// Whether a Windows path holds a wildcard (* or ?), which names no one directory: the question mark of the
// prefixes "\\?\" and "\\.\" is no wildcard.
bool holds_wildcard(std::string_view path);

}  // namespace kestrel::target
