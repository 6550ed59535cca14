// The rules laid over the file calls of every platform: what a system's error number stands for, which name
// in another letter case is BBS.EXE, what a write on a write-protected disk is refused as, what a superuser's
// run trusts in a board's directory, and which Windows names are patterns.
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

TEST(WriteRefusal, IsTheDisksOrTheHoldersWhenTheOpenSettledForLessBecauseOfThem) {
    struct Case {
        Error error;
        Error weakened_by;
        Error refusal;
    };
    constexpr Case CASES[] = {
        // The handle lacks write access: Windows says access denied, POSIX a bad descriptor (other).
        {Error::access_denied, Error::write_protected, Error::write_protected},
        {Error::other, Error::write_protected, Error::write_protected},
        // A file that another program holds: a running program's own (POSIX), one shared for reading only
        // (Windows).
        {Error::access_denied, Error::sharing, Error::sharing},
        {Error::other, Error::sharing, Error::sharing},
        {Error::disk_full, Error::sharing, Error::disk_full},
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

TEST(WhoMayChange, IsTheOwnerUnlessTheSuperuserOwnsTheDirectoryThenWhoeverItsModeLetsWrite) {
    struct Case {
        std::uint32_t owner;
        bool group_writes;
        bool others_write;
        Changer changer;
    };
    constexpr Case CASES[] = {
        {0, false, false, Changer::superuser_only},  // drwxr-xr-x root
        {0, true, false, Changer::group},            // drwxrwxr-x root
        {0, false, true, Changer::anyone},           // drwxr-xrwx root, /tmp's drwxrwxrwt too
        {0, true, true, Changer::anyone},
        {1000, false, false, Changer::owner},  // the board's account
        {1000, true, false, Changer::owner},
        {1000, false, true, Changer::anyone},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(who_may_change(c.owner, c.group_writes, c.others_write), c.changer)
            << c.owner << " " << c.group_writes << c.others_write;
}

TEST(Distrust, IsALinkOrAnotherAccountsFileWithSeveralNamesWhereAnotherAccountMayChangeTheDirectory) {
    struct Case {
        const char* what;
        Changer changer;
        Sighted sighted;
        Distrust distrust;
    };
    const Case cases[] = {
        {"a link in root's own directory", Changer::superuser_only, {true, false, 1, false}, Distrust::none},
        {"root's hard link in root's own directory",
         Changer::superuser_only,
         {false, true, 2, false},
         Distrust::none},
        {"a link in the board account's directory", Changer::owner, {true, false, 1, true}, Distrust::link},
        {"a link where the group may write", Changer::group, {true, false, 1, true}, Distrust::link},
        {"a link where anyone may write", Changer::anyone, {true, false, 1, true}, Distrust::link},
        {"root's file with one name", Changer::owner, {false, true, 1, false}, Distrust::none},
        {"root's file with two names", Changer::owner, {false, true, 2, false}, Distrust::other_names},
        {"the board account's file with two names", Changer::owner, {false, true, 2, true}, Distrust::none},
        {"a directory, which always has two names", Changer::owner, {false, false, 2, false}, Distrust::none},
        // Root's directory that a group or anyone may write: root's own file is what a second name would
        // reach.
        {"root's file with two names where the group may write",
         Changer::group,
         {false, true, 2, true, true},
         Distrust::other_names},
        {"root's file with two names where anyone may write",
         Changer::anyone,
         {false, true, 2, true, true},
         Distrust::other_names},
        {"root's file with one name where the group may write",
         Changer::group,
         {false, true, 1, true, true},
         Distrust::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(distrust(c.changer, c.sighted), c.distrust) << c.what;
}

TEST(DistrustLine, NamesTheFileWhatItIsAndWhoMayChangeItsDirectory) {
    EXPECT_EQ(distrust_line(Distrust::link, "/srv/board/BBS.EXE", "bbs", "root"),
              "/srv/board/BBS.EXE is a link in a directory that bbs can change: as root KESTREL does not "
              "follow it");
    EXPECT_EQ(distrust_line(Distrust::other_names, "/srv/board/bbs.exe", "the group staff", "root"),
              "/srv/board/bbs.exe is a hard link to a file of root in a directory that the group staff can "
              "change: as root KESTREL does not open it");
    // A name with a control byte stays one line.
    EXPECT_EQ(
        distrust_line(Distrust::link, "/srv/a\nb/BBS.EXE", "any account", "root"),
        "/srv/a\\x0Ab/BBS.EXE is a link in a directory that any account can change: as root KESTREL does "
        "not follow it");
}

TEST(HoldsWildcard, IsAStarOrQuestionMarkOutsideTheLongAndDevicePrefixes) {
    struct Case {
        std::string_view path;
        bool wildcard;
    };
    constexpr Case CASES[] = {
        {"C:\\TRIBBS\\BBS.EXE", false},
        {"w*\\BBS.EXE", true},
        {"C:\\TRI?BS\\BBS.EXE", true},
        {"\\\\?\\C:\\TRIBBS\\BBS.EXE", false},  // the long-path prefix
        {"\\\\.\\C:\\TRIBBS\\BBS.EXE", false},  // the device prefix
        {"//?/C:/TRIBBS/BBS.EXE", false},
        {"\\\\?\\C:\\TRI*\\BBS.EXE", true},  // a wildcard after the prefix still counts
        {"\\\\server\\share?\\BBS.EXE", true},
        {"?\\BBS.EXE", true},
        {"\\?\\BBS.EXE", true},  // one backslash: no prefix
    };
    for (const Case& c : CASES)
        EXPECT_EQ(holds_wildcard(c.path), c.wildcard) << c.path;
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
