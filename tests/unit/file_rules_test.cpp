// The rules laid over the file calls of every platform: which name in another letter case is BBS.EXE, and
// what a write on a write-protected disk is refused as.
#include "target/file_rules.h"

#include <gtest/gtest.h>

namespace kestrel::target {
namespace {

TEST(BetterOtherCase, PicksTheFirstNameInByteOrderThatDiffersOnlyInLetterCase) {
    struct Case {
        std::string_view candidate;
        std::string_view best;  // picked so far
        bool better;
    };
    constexpr Case CASES[] = {
        {"bbs.exe", "", true},         {"Bbs.Exe", "", true},
        {"BBS.EXE", "", false},         // the exact name, which was tried already
        {"bbs.ex", "", false},          // shorter
        {"bbs.exe ", "", false},        // longer
        {"bbs_exe", "", false},         // only letters have a case
        {"bbs.ex\x82", "", false},      // a byte above ASCII is no letter of another case
        {"BBS.EXe", "bbs.exe", true},   // "BBS.EXe" < "bbs.exe"
        {"bbs.exe", "BBS.EXe", false},  // the later one in byte order loses
        {"Bbs.exe", "Bbs.exe", false},  // not before itself
    };
    for (const Case& c : CASES)
        EXPECT_EQ(better_other_case(c.candidate, "BBS.EXE", c.best), c.better)
            << "'" << c.candidate << "' against '" << c.best << "'";
}

TEST(WriteRefusal, IsTheDisksWhenTheOpenSettledForLessOnAWriteProtectedDisk) {
    struct Case {
        Error error;
        Error weakened_by;
        Error refusal;
    };
    constexpr Case CASES[] = {
        // The handle lacks write access: Windows says access denied, POSIX a bad descriptor (other).
        {Error::access_denied, Error::write_protected, Error::write_protected},
        {Error::other, Error::write_protected, Error::write_protected},
        // What the disk itself says stands.
        {Error::disk_full, Error::write_protected, Error::disk_full},
        {Error::device_io, Error::write_protected, Error::device_io},
        // An open weakened by a file's own permissions, or not at all: the write's own error.
        {Error::access_denied, Error::access_denied, Error::access_denied},
        {Error::other, Error::access_denied, Error::other},
        {Error::access_denied, Error::none, Error::access_denied},
        {Error::other, Error::none, Error::other},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(write_refusal(c.error, c.weakened_by), c.refusal)
            << static_cast<int>(c.error) << " after " << static_cast<int>(c.weakened_by);
}

}  // namespace
}  // namespace kestrel::target
