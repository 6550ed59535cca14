// Reading and writing the saver-line field through Windows' file calls: the 27 bytes and nothing else, short
// files, a file that is never created, the weaker accesses, and a file that another program holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "target/file.h"
#include "target/file_rules.h"
#include "target/target.h"
#include "windows_workspace.h"

namespace kestrel::windows_test {
namespace {

using target::close_target_file;
using target::read_saver_line;
using target::write_saver_line;

// Checks the saver-line calls, and the file layer beneath them, on boards made in a Workspace. The
// field is 27 bytes from offset 112693, and most checks turn on which of those bytes a file has,
// gains or keeps. The file layer works on one current file, opened by one call and used by later
// ones without a handle, so each test closes it before comparing the bytes on disk. `read_field`
// starts from 27 spaces, so zeros in its result were put there by the read.
std::string read_field(const fs::path& path) {
    std::string line(FIELD_WIDTH, ' ');
    read_saver_line(utf8(path), line);
    close_target_file();
    return line;
}

struct ReadCase {
    const char* what;
    std::size_t size;
    std::string expected;
};

TEST(ReadSaverLine, TakesTheFieldAndZerosForWhatTheFileLacks) {
    const std::string stored(STORED_LINE);
    // The sizes fall around the field's edges: 112720 bytes just hold it, 112703 hold its first 10
    // bytes and leave 17 to come back as zeros, and 112693 hold none of it.
    const std::vector<ReadCase> cases = {
        {"whole board", BOARD_SIZE, stored},
        {"ends with the field", FIELD_START + FIELD_WIDTH, stored},
        {"ends inside the field", FIELD_START + 10, stored.substr(0, 10) + std::string(17, '\0')},
        {"ends where the field starts", FIELD_START, std::string(FIELD_WIDTH, '\0')},
        {"empty file", 0, std::string(FIELD_WIDTH, '\0')},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace space;
        write_file(space.target, board_bytes(c.size));
        EXPECT_EQ(read_field(space.target), c.expected);
    }
}

TEST(ReadSaverLine, FindsTheFileWhateverTheCaseOfItsName) {
    Workspace space;
    // The file is made in lower case, while `space.target` asks for BBS.EXE.
    write_file(space.root / "bbs.exe", board_bytes(BOARD_SIZE));
    EXPECT_EQ(read_field(space.target), STORED_LINE);
}

TEST(WriteSaverLine, ChangesTheFieldsBytesAndNothingElse) {
    // The first line fills the field's 27 bytes; the second has only 5, to show that a write does
    // not pad.
    for (const std::string line : {"  WELCOME TO THE CRYPT BBS ", "HELLO"}) {
        SCOPED_TRACE(line);
        Workspace space;
        const std::string before = board_bytes(BOARD_SIZE);
        write_file(space.target, before);
        write_saver_line(utf8(space.target), line);
        close_target_file();
        std::string expected = before;
        // Replaces just as many bytes as the line has: after HELLO the field's other 22 bytes must
        // still be the old ones.
        expected.replace(FIELD_START, line.size(), line);
        // Compared inside EXPECT_TRUE, so a failure does not print two strings of 140000 bytes.
        EXPECT_TRUE(read_file(space.target) == expected);
    }
}

TEST(WriteSaverLine, ExtendsAShortFile) {
    Workspace space;
    write_file(space.target, board_bytes(100));
    write_saver_line(utf8(space.target), "HELLO");
    close_target_file();
    const std::string now = read_file(space.target);
    // The write starts at 112693, far past the 100 bytes there, so the file ends at 112698. This
    // must stop the test on failure, because `substr` throws when the file is shorter than its
    // start.
    ASSERT_EQ(now.size(), FIELD_START + 5);
    EXPECT_EQ(now.substr(FIELD_START), "HELLO");
}

// The file layer's open as the target core calls it, after its look at the name, with its failure named.
target::file::Opened open_file(const std::string& path) {
    target::file::Opened opened = target::file::open(path, target::file::look_at(path, true), true);
    // The tests compare `error` and `step` only after `named`, so the direct `write_at` calls
    // whose error is checked go through it as well.
    opened.failure = target::named(opened.failure);
    return opened;
}

struct OpenCase {
    const char* what;
    const char* asked;  // relative to the workspace
    // When true, a directory is made at the path where the board would be, and the open is tried
    // on that.
    bool board_dir_is_bbs_exe;
    target::Error error;
};

TEST(Open, ReportsWhatIsMissingAndCreatesNothing) {
    const std::vector<OpenCase> cases = {
        {"missing file", "BBS.EXE", false, target::Error::not_found},
        {"missing directory", "NOWHERE\\BBS.EXE", false, target::Error::path_not_found},
        {"a directory named BBS.EXE", "BBS.EXE", true, target::Error::access_denied},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace space;
        if (c.board_dir_is_bbs_exe) fs::create_directory(space.target);
        const target::Failure failure = open_file(utf8(space.root) + "\\" + c.asked).failure;
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(failure.step, target::Step::open);
        // Called even though the open failed, before looking at what the attempt left on disk.
        target::file::close();
        EXPECT_EQ(fs::exists(space.target), c.board_dir_is_bbs_exe);
        // With the directory case the root holds that directory, so it is the directory itself
        // that must be empty.
        EXPECT_TRUE(fs::is_empty(c.board_dir_is_bbs_exe ? space.target : space.root));
    }
}

TEST(Open, SettlesForReadingAReadOnlyFileAndThenRefusesTheWrite) {
    Workspace space;
    const std::string before = board_bytes(BOARD_SIZE);
    write_file(space.target, before);
    ASSERT_TRUE(SetFileAttributesW(space.target.c_str(), FILE_ATTRIBUTE_READONLY));
    // A trial open for writing, to learn whether the read-only mark binds this user; where it does
    // not, the refusal below could not be seen.
    const HANDLE writable = CreateFileW(space.target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (writable != INVALID_HANDLE_VALUE) {
        CloseHandle(writable);
        GTEST_SKIP() << "this user may write a read-only file (root under wine)";
    }
    EXPECT_EQ(read_field(space.target), STORED_LINE);
    // `read_field` has closed the file, so it is opened again here and stays open for the write.
    ASSERT_FALSE(failed(open_file(utf8(space.target)).failure));
    // 99 is neither 0 nor the 5 bytes asked for, so finding 0 afterwards proves that `write_at`
    // set the count.
    std::size_t written = 99;
    const target::Failure refused =
        target::named(target::file::write_at(target::SAVER_LINE_OFFSET, "HELLO", written));
    EXPECT_EQ(refused.error, target::Error::access_denied);
    EXPECT_EQ(refused.step, target::Step::write);
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(failed(target::file::close()));
    EXPECT_TRUE(read_file(space.target) == before);
}

TEST(Open, ReportsAFileThatAnotherProgramHoldsUnshared) {
    Workspace space;
    write_file(space.target, board_bytes(BOARD_SIZE));
    // Share mode 0 admits no second open, even for reading, so there is no weaker access to settle
    // for and the sharing error itself comes back.
    const HANDLE held = CreateFileW(space.target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open_file(utf8(space.target)).failure.error, target::Error::sharing);
    target::file::close();
    CloseHandle(held);
}

// Another program shares the file for reading only: it is read, and the write is refused as the hold.
TEST(Open, SettlesForReadingAFileThatAnotherProgramSharesOnlyForReading) {
    Workspace space;
    const std::string before = board_bytes(BOARD_SIZE);
    write_file(space.target, before);
    // This hold admits other readers but no writers: an open that asks for writing fails with a
    // sharing violation, and one for reading alone succeeds.
    const HANDLE held = CreateFileW(space.target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const target::file::Opened opened = open_file(utf8(space.target));
    EXPECT_FALSE(failed(opened.failure));
    // The open succeeded, yet it still tells which system error cost it the write access.
    EXPECT_EQ(opened.weakened_by, ERROR_SHARING_VIOLATION);
    std::string field(FIELD_WIDTH, ' ');
    std::size_t count = 0;
    EXPECT_FALSE(failed(target::file::read_at(target::SAVER_LINE_OFFSET, field, count)));
    EXPECT_EQ(field, STORED_LINE);
    std::size_t written = 99;
    // The refusal is now access_denied and not sharing, because the file is open, only without the
    // right to write.
    EXPECT_EQ(target::named(target::file::write_at(target::SAVER_LINE_OFFSET, "HELLO", written)).error,
              target::Error::access_denied);
    EXPECT_EQ(written, 0u);
    target::file::close();
    CloseHandle(held);
    EXPECT_TRUE(read_file(space.target) == before);
}

// The file's identity, for the comparison of the write's open with the read's: the same file opened twice
// is the same, another file is not.
TEST(Open, TellsWhichFileItOpened) {
    Workspace space;
    write_file(space.target, board_bytes(BOARD_SIZE));
    const fs::path other = space.root / "OTHER.EXE";
    // Same size and same bytes as the target, so only the file's identity can tell the two apart.
    write_file(other, board_bytes(BOARD_SIZE));
    const auto id_of = [](const std::string& path) {
        const target::file::Opened opened = open_file(path);
        // Closed before the next open, so the ids compared come from separate opens.
        target::file::close();
        return opened.id;
    };
    const auto first = id_of(utf8(space.target));
    // Two empty optionals compare equal, so without this the next check would pass with no
    // identity at all.
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(id_of(utf8(space.target)), first);
    EXPECT_NE(id_of(utf8(other)), first);
}

// What a write that stops short relies on: the size of the open file, and cutting it back.
TEST(Resize, CutsTheOpenFileBackToItsOldSize) {
    constexpr std::string_view NEW_LINE = "  WELCOME TO THE CRYPT BBS ";
    Workspace space;
    // The file holds 112703 bytes, 10 of them in the field, so writing the 27-byte line grows it
    // by 17 to 112720.
    const std::string before = board_bytes(FIELD_START + 10);
    write_file(space.target, before);
    ASSERT_FALSE(failed(open_file(utf8(space.target)).failure));
    std::int64_t size = 0;
    EXPECT_FALSE(failed(target::file::size(size)));
    EXPECT_EQ(size, static_cast<std::int64_t>(before.size()));
    std::size_t written = 0;
    EXPECT_FALSE(failed(target::file::write_at(target::SAVER_LINE_OFFSET, NEW_LINE, written)));
    EXPECT_EQ(written, FIELD_WIDTH);
    EXPECT_FALSE(failed(target::file::size(size)));
    EXPECT_EQ(size, static_cast<std::int64_t>(FIELD_START + FIELD_WIDTH));
    // Cutting back restores the size, not the contents: the 17 added bytes go, while the first 10
    // of the field keep the new text.
    EXPECT_FALSE(failed(target::file::resize(static_cast<std::int64_t>(before.size()))));
    EXPECT_FALSE(failed(target::file::close()));
    std::string expected = before;
    expected.replace(FIELD_START, 10, NEW_LINE.substr(0, 10));  // what the file held of the field
    EXPECT_TRUE(read_file(space.target) == expected);
}

}  // namespace
}  // namespace kestrel::windows_test
