// The rules laid over the file calls of every platform: what a system's error number stands for, which name
// in another letter case is BBS.EXE, and what a write on a write-protected disk is refused as.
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

TEST(ErrorFor, LooksUpTheTableThenItsRuleForTheFieldsOffset) {
    static constexpr CodeMeaning MEANINGS[] = {{2, Error::not_found}, {22, Error::device_io}};
    // As POSIX and Windows have it: one number of a positioned transfer; as DOS has it: any unnamed at the
    // seek.
    static constexpr ErrorTable TRANSFER = {
        .meanings = MEANINGS, .transfer_refusal = 9, .unnamed_at_seek_refused = false};
    static constexpr ErrorTable SEEK = {
        .meanings = MEANINGS, .transfer_refusal = 0, .unnamed_at_seek_refused = true};
    struct Case {
        const ErrorTable& table;
        int code;
        Step step;
        Error error;
    };
    const Case CASES[] = {
        {TRANSFER, 2, Step::open, Error::not_found},
        {TRANSFER, 22, Step::seek, Error::device_io},
        {TRANSFER, 9, Step::read, Error::seek_refused},
        {TRANSFER, 9, Step::write, Error::seek_refused},
        {TRANSFER, 9, Step::open, Error::other},
        {TRANSFER, 9, Step::seek, Error::other},
        {TRANSFER, 9, Step::flush, Error::other},
        {TRANSFER, 7, Step::seek, Error::other},
        {TRANSFER, 0, Step::read, Error::other},
        {SEEK, 2, Step::seek, Error::not_found},  // a named number keeps its row at the seek
        {SEEK, 22, Step::read, Error::device_io},
        {SEEK, 7, Step::seek, Error::seek_refused},
        {SEEK, 7, Step::read, Error::other},
        {SEEK, 0, Step::write, Error::other},  // no number is a transfer's refusal
        {SEEK, 7, Step::close, Error::other},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(error_for(c.table, c.code, c.step), c.error)
            << "code " << c.code << " at step " << static_cast<int>(c.step);
}

TEST(Named, NamesTheSystemsNumberAndKeepsAnErrorNamedAlready) {
    EXPECT_EQ(named({.error = Error::disk_full, .step = Step::write, .code = 0}).error, Error::disk_full);
    EXPECT_EQ(named({}).error, Error::none);
    ASSERT_FALSE(error_table().meanings.empty());
    const CodeMeaning row = error_table().meanings.front();
    const Failure failure = named({.error = Error::other, .step = Step::open, .code = row.code});
    EXPECT_EQ(failure.error, row.error);
    EXPECT_EQ(failure.step, Step::open);
    EXPECT_EQ(failure.code, 0);
}

}  // namespace
}  // namespace kestrel::target
