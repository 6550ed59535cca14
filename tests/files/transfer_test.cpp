// Reading and writing the saver-line field of real files: the 27 bytes as expected, every other byte and the
// file's size as they were, short files, the file found whatever its letter case, and the weaker accesses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "target/target.h"
#include "workspace.h"

namespace kestrel::files_test {
namespace {

using target::close_target_file;
using target::read_saver_line;
using target::write_saver_line;

// The length of the line passed in sets how many bytes are asked for, so a width of 5 reads five.
// The spaces are filler that a read has to replace with stored bytes or zeros; one left over shows
// as a mismatch.
std::string read_field(const std::string& path, std::size_t width = FIELD_WIDTH) {
    std::string line(width, ' ');
    read_saver_line(path, line);
    close_target_file();
    return line;
}

// What a file of `before` holds once `line` is written at the field: a short file grows, with zero bytes
// in the gap.
std::string written(std::string before, std::string_view line) {
    // Growing comes first because replace throws when its position lies beyond the end. A file of
    // 100 bytes and a 27-byte line give 112693 + 27 = 112720 bytes, with zeros from byte 100 up to
    // the field.
    if (before.size() < FIELD_START + line.size()) before.resize(FIELD_START + line.size(), '\0');
    before.replace(FIELD_START, line.size(), line);
    return before;
}

// The expected string has `width` bytes, not `size`: zeros stand in for field bytes that lie past
// the end of the file.
struct ReadCase {
    const char* what;
    std::size_t size;
    std::size_t width;
    std::string expected;
};

TEST(ReadSaverLine, TakesTheFieldAndZerosForWhatTheFileLacks) {
    const std::string zeros(FIELD_WIDTH, '\0');
    const std::string stored(STORED_LINE);
    // The sizes close in on the field from both sides. A file of FIELD_START + 10 bytes gives ten
    // stored bytes and 17 zeros, 27 in all; one of exactly FIELD_START bytes gives none of the
    // stored line.
    const std::vector<ReadCase> cases = {
        {"whole board", BOARD_SIZE, FIELD_WIDTH, stored},
        {"ends with the field", FIELD_START + FIELD_WIDTH, FIELD_WIDTH, stored},
        {"ends one byte short", FIELD_START + FIELD_WIDTH - 1, FIELD_WIDTH, stored.substr(0, 26) + '\0'},
        {"ends inside the field", FIELD_START + 10, FIELD_WIDTH,
         stored.substr(0, 10) + std::string(17, '\0')},
        {"ends where the field starts", FIELD_START, FIELD_WIDTH, zeros},
        {"ends before the field", 100, FIELD_WIDTH, zeros},
        {"empty file", 0, FIELD_WIDTH, zeros},
        {"a shorter line reads fewer bytes", BOARD_SIZE, 5, stored.substr(0, 5)},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace space;
        write_file(space.target, board_bytes(c.size));
        // Taken after the file is made and compared after the read, so a read that changes or
        // lengthens the file, or leaves another beside it, fails the case.
        const auto before = snapshot(space.board);
        EXPECT_EQ(read_field(space.target, c.width), c.expected);
        EXPECT_EQ(snapshot(space.board), before);
    }
}

// The line's own length decides how much is replaced: after "HELLO" the other 22 bytes of the
// field keep their old values.
struct WriteCase {
    const char* what;
    std::size_t size;
    std::string line;
};

TEST(WriteSaverLine, ReplacesTheFieldAndNothingElse) {
    // The byte-value case gives its length, 11, because its literal starts with a zero byte and
    // would otherwise make an empty string.
    const std::vector<WriteCase> cases = {
        {"whole line", BOARD_SIZE, std::string(NEW_LINE)},
        {"five bytes replace five", BOARD_SIZE, "HELLO"},
        {"the stored line again", BOARD_SIZE, std::string(STORED_LINE)},
        {"every byte value", BOARD_SIZE, std::string("\x00\x01\x0D\x0A\x1A\x7F\x80\xB0\xDB\xFE\xFF", 11)},
        {"empty line", BOARD_SIZE, ""},
        {"file ends with the field", FIELD_START + FIELD_WIDTH, std::string(NEW_LINE)},
        {"file ends inside the field", FIELD_START + 7, std::string(NEW_LINE)},
        {"file ends before the field", 100, std::string(NEW_LINE)},
        {"empty file", 0, std::string(NEW_LINE)},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace space;
        const std::string before = board_bytes(c.size);
        write_file(space.target, before);
        write_saver_line(space.target, c.line);
        close_target_file();
        // The expected bytes are worked out in memory and the file is read with a plain stream, so
        // a mistake in read_saver_line cannot hide one in write_saver_line.
        EXPECT_EQ(read_file(space.target), written(before, c.line));
        // One entry means that the write left no temporary or backup file in the directory.
        EXPECT_EQ(snapshot(space.board).size(), 1u);
    }
}

TEST(WriteSaverLine, AnEmptyLineLeavesTheFileUntouched) {
    Workspace space;
    write_file(space.target, board_bytes(BOARD_SIZE));
    // Rewriting the same bytes would leave equal content too, so the modification time is compared
    // as well, down to the nanoseconds.
    struct stat before {};
    ASSERT_EQ(stat(space.target.c_str(), &before), 0);
    write_saver_line(space.target, "");
    close_target_file();
    struct stat after {};
    ASSERT_EQ(stat(space.target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(read_file(space.target), board_bytes(BOARD_SIZE));
}

// `used` is a name in the snapshot, which does not follow links: for a board with a link it is the
// file behind it, "real", since the link's own record does not change.
struct FoundCase {
    const char* what;
    std::vector<Entry> entries;
    const char* used;  // the entry read and written
};

// Boards copied from DOS disks often hold bbs.exe; the exact name wins when both are there.
TEST(TargetFile, UsesTheFileThatTheExistenceTestFound) {
    // Where several regular files compete, the losers hold another line, so reading the wrong one
    // shows. Capitals sort before small letters in byte order: "BBS.exe" comes before "BBs.EXE" at
    // the third letter and before "Bbs.exe" at the second.
    const std::vector<FoundCase> cases = {
        {"lower case only", {{Kind::regular, "bbs.exe"}}, "bbs.exe"},
        {"exact name first",
         {{Kind::regular, "bbs.exe", "", "lower"}, {Kind::regular, "BBS.EXE"}},
         "BBS.EXE"},
        {"first in byte order",
         {{Kind::regular, "bbs.exe", "", "other"},
          {Kind::regular, "Bbs.exe", "", "other"},
          {Kind::regular, "BBS.exe"},
          {Kind::regular, "bBS.EXE", "", "other"},
          {Kind::regular, "BBs.EXE", "", "other"}},
         "BBS.exe"},
        {"beside a directory", {{Kind::directory, "BBS.EXE"}, {Kind::regular, "bbs.exe"}}, "bbs.exe"},
        {"beside a dangling link",
         {{Kind::symlink, "BBS.EXE", "gone"}, {Kind::regular, "bbs.exe"}},
         "bbs.exe"},
        {"through a link", {{Kind::regular, "real"}, {Kind::symlink, "BBS.EXE", "real"}}, "real"},
    };
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace space;
        for (const Entry& entry : c.entries)
            make_entry(space.board, entry);
        // Every call gets the name BBS.EXE, whatever the entry is called. The answer for a found
        // file is -1; anything else ends the whole test, not just this case.
        ASSERT_EQ(target::file_exists(space.target), -1);
        auto expected = snapshot(space.board);
        EXPECT_EQ(read_field(space.target), STORED_LINE);
        write_saver_line(space.target, std::string(NEW_LINE));
        close_target_file();
        // Only this one entry may differ; comparing the whole directory also catches a write that
        // reached a neighbour or created a new BBS.EXE.
        expected[c.used] = written(expected[c.used], NEW_LINE);
        EXPECT_EQ(snapshot(space.board), expected);
    }
}

// A file the user may only read is read; one the user may only write is written.
TEST(TargetFile, SettlesForTheAccessTheSystemGrants) {
    Workspace space;
    const std::string read_only = space.board + "/BBS.EXE";
    const std::string write_only = space.root + "/write-only/BBS.EXE";
    ASSERT_EQ(mkdir((space.root + "/write-only").c_str(), 0755), 0);
    write_file(read_only, board_bytes(BOARD_SIZE));
    write_file(write_only, board_bytes(BOARD_SIZE));
    // Ownership goes to the user who will do the access, so that the owner bits of the modes below
    // decide. In a run without root this is the present owner, and nothing changes.
    ASSERT_EQ(chown(read_only.c_str(), ordinary_uid(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chown(write_only.c_str(), ordinary_uid(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
    ASSERT_EQ(chmod(write_only.c_str(), 0200), 0);
    // Root would pass over the mode bits, so the access is made in a child that has stepped down.
    // Only a number comes back from it, hence the comparison turned into 0 or 1.
    EXPECT_EQ(as_ordinary_user([&] { return read_field(read_only) == STORED_LINE ? 0 : 1; }), 0);
    // The 0 says only that the write returned. The child may not read a file of mode 0200, so the
    // parent checks the content afterwards.
    EXPECT_EQ(as_ordinary_user([&] {
                  write_saver_line(write_only, std::string(NEW_LINE));
                  close_target_file();
                  return 0;
              }),
              0);
    EXPECT_EQ(read_file(write_only), written(board_bytes(BOARD_SIZE), NEW_LINE));
}

// The listing itself holds a descriptor, which is counted too, so only the difference between two
// counts means anything.
std::size_t open_descriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST(CloseTargetFile, LeavesNoFileOpenAndMayBeRepeated) {
    Workspace space;
    write_file(space.target, board_bytes(BOARD_SIZE));
    const std::size_t before = open_descriptors();
    std::string line(FIELD_WIDTH, ' ');
    read_saver_line(space.target, line);
    // Exactly one more: the file stays open after a read until it is closed, and any other
    // descriptor used on the way is gone.
    EXPECT_EQ(open_descriptors(), before + 1);
    close_target_file();
    EXPECT_EQ(open_descriptors(), before);
    close_target_file();
    // An access after two closes has to open the file anew; the repeated close must not leave a
    // state that prevents it.
    write_saver_line(space.target, line);
    EXPECT_EQ(open_descriptors(), before + 1);
    close_target_file();
    close_target_file();
    EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
}  // namespace kestrel::files_test
