// The existence test on real directories: what counts as a BBS.EXE, whatever its letter case, and what does
// not (directories, devices, FIFOs, sockets, names the system cannot take), with no error ever escaping.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "target/target.h"
#include "workspace.h"

namespace kestrel::files_test {
namespace {

using target::file_exists;

// One directory layout and one question about it. The entries are made in the order given, and a
// symbolic link's third value is where it points, so "real" resolves beside the link.
struct ExistsCase {
    const char* what;
    std::vector<Entry> entries;
    const char* asked;  // relative to the board directory
    // -1 when a regular file is found, 0 for everything else.
    short expected;
};

TEST(FileExists, TellsARegularFileFromEverythingElse) {
    // The cases with two entries fix which one decides. A directory or a dangling link under the
    // exact name does not end the search, so bbs.exe beside it gives -1; a FIFO under the exact
    // name does end it, and the same bbs.exe gives 0.
    const std::vector<ExistsCase> cases = {
        {"regular file", {{Kind::regular, "BBS.EXE"}}, "BBS.EXE", -1},
        {"symbolic link to a file",
         {{Kind::regular, "real"}, {Kind::symlink, "BBS.EXE", "real"}},
         "BBS.EXE",
         -1},
        {"dangling symbolic link", {{Kind::symlink, "BBS.EXE", "nowhere"}}, "BBS.EXE", 0},
        {"directory", {{Kind::directory, "BBS.EXE"}}, "BBS.EXE", 0},
        {"FIFO", {{Kind::fifo, "BBS.EXE"}}, "BBS.EXE", 0},
        {"socket", {{Kind::socket, "BBS.EXE"}}, "BBS.EXE", 0},
        {"link to /dev/zero", {{Kind::symlink, "BBS.EXE", "/dev/zero"}}, "BBS.EXE", 0},
        {"link to a directory", {{Kind::symlink, "BBS.EXE", "/"}}, "BBS.EXE", 0},
        {"lower case", {{Kind::regular, "bbs.exe"}}, "BBS.EXE", -1},
        {"mixed case", {{Kind::regular, "Bbs.Exe"}}, "BBS.EXE", -1},
        {"asked in lower case", {{Kind::regular, "BBS.EXE"}}, "bbs.exe", -1},
        {"lower-case link to a file",
         {{Kind::regular, "real"}, {Kind::symlink, "bbs.exe", "real"}},
         "BBS.EXE",
         -1},
        {"lower-case directory", {{Kind::directory, "bbs.exe"}}, "BBS.EXE", 0},
        {"lower-case FIFO", {{Kind::fifo, "bbs.exe"}}, "BBS.EXE", 0},
        {"directory beside a lower-case file",
         {{Kind::directory, "BBS.EXE"}, {Kind::regular, "bbs.exe"}},
         "BBS.EXE",
         -1},
        {"FIFO hides a lower-case file", {{Kind::fifo, "BBS.EXE"}, {Kind::regular, "bbs.exe"}}, "BBS.EXE", 0},
        {"dangling link beside a lower-case file",
         {{Kind::symlink, "BBS.EXE", "nowhere"}, {Kind::regular, "bbs.exe"}},
         "BBS.EXE",
         -1},
        {"other name", {{Kind::regular, "BBS.EXX"}, {Kind::regular, "BBS.EX"}}, "BBS.EXE", 0},
        {"empty directory", {}, "BBS.EXE", 0},
        {"missing directory", {}, "missing/BBS.EXE", 0},
        {"file as a directory", {{Kind::regular, "BBS.EXE"}}, "BBS.EXE/BBS.EXE", 0},
        {"trailing slash", {{Kind::regular, "BBS.EXE"}}, "BBS.EXE/", 0},
        {"only the directory", {}, "", 0},
    };
    for (const ExistsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own workspace: since letter case is ignored, a file left from an
        // earlier case could answer for this one.
        Workspace space;
        for (const Entry& entry : c.entries)
            make_entry(space.board, entry);
        // An empty `asked` leaves the board directory with a trailing slash, which must give 0.
        EXPECT_EQ(file_exists(space.board + "/" + c.asked), c.expected);
    }
}

TEST(FileExists, RefusesNamesTheSystemCannotTake) {
    Workspace space;
    write_file(space.target, board_bytes(BOARD_SIZE));
    EXPECT_EQ(file_exists(""), 0);
    // The string carries a zero byte after the name of a file that exists. Passed on as a C string
    // it would end there and find that file, so 0 shows that the whole name was judged.
    EXPECT_EQ(file_exists(space.target + std::string(1, '\0') + "junk"), 0);
}

// The longest name the system takes is PATH_MAX - 1 bytes; one byte more is refused unasked, even where a
// doubled slash makes it name the same file.
TEST(FileExists, TakesNamesUpToTheSystemsPathLimit) {
    Workspace space;
    std::string directory = space.board;
    // The directory's length that leaves room for "/BBS.EXE", 8 bytes: with a PATH_MAX of 4096
    // this is 4095 - 8 = 4087.
    const std::size_t wanted = PATH_MAX - 1 - std::string("/BBS.EXE").size();
    while (directory.size() < wanted) {
        const std::size_t remaining = wanted - directory.size();
        // One byte of what remains goes to the slash, and 200 keeps each name below the usual
        // limit of 255 bytes for one component.
        std::size_t step = std::min<std::size_t>(200, remaining - 1);
        // With 202 bytes remaining, a step of 200 would use 201 and leave 1, enough for a slash
        // but no name, and the next mkdir would fail. A step of 199 leaves 2, which the last pass
        // fills with "/d".
        if (remaining - 1 - step == 1) --step;  // a remainder of one byte would leave no room for a name
        directory += "/" + std::string(step, 'd');
        ASSERT_EQ(mkdir(directory.c_str(), 0755), 0) << directory.size();
    }
    const std::string longest = directory + "/BBS.EXE";
    ASSERT_EQ(longest.size(), static_cast<std::size_t>(PATH_MAX - 1));
    write_file(longest, board_bytes(BOARD_SIZE));
    EXPECT_EQ(file_exists(longest), -1);
    // The rest of the path already begins with a slash, so the one added here makes the name
    // exactly one byte longer without changing the file it leads to. Only the length can then
    // explain the different answer.
    const std::string too_long = space.root + "/" + longest.substr(space.root.size());
    ASSERT_EQ(too_long.size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(file_exists(too_long), 0);
}

// `file` is the name stored in the directory; the name asked for is the same in every case,
// space.target.
struct HiddenCase {
    const char* what;
    mode_t directory_mode;
    const char* file;
    short expected;
};

// An ordinary user meets directories it may not read or enter; the test still answers, silently.
TEST(FileExists, AnswersForDirectoriesTheUserMayNotRead) {
    // Entering a directory (the execute bits) is enough to look up a known name, but finding
    // bbs.exe for BBS.EXE means listing the directory, which needs the read bits. Hence 0111 finds
    // only the exact name, and 0555 finds the other case too.
    const HiddenCase cases[] = {
        {"no access at all", 0000, "BBS.EXE", 0},
        {"may enter, exact name", 0111, "BBS.EXE", -1},
        {"may enter, lower case", 0111, "bbs.exe", 0},
        {"may read and enter, lower case", 0555, "bbs.exe", -1},
    };
    for (const HiddenCase& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace space;
        // The file goes in before the chmod, as none of these modes lets an ordinary user create
        // it afterwards.
        write_file(space.board + "/" + c.file, board_bytes(BOARD_SIZE));
        ASSERT_EQ(chmod(space.board.c_str(), c.directory_mode), 0);
        const short expected = c.expected;
        const std::string asked = space.target;
        // The question is asked as an ordinary user because root passes over the permission bits.
        // The callback compares the answer itself and gives 0 for a match, so a result other than
        // 0 fails the case.
        EXPECT_EQ(as_ordinary_user([&] { return file_exists(asked) == expected ? 0 : 1; }), 0);
    }
}

}  // namespace
}  // namespace kestrel::files_test
