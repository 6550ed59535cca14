// The existence test on Windows' own file semantics: any letter case, any mark of a file, never a directory,
// a drive letter alone for the root of that drive, and silence when a drive is not there.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "target/target.h"
#include "windows_workspace.h"

namespace kestrel::windows_test {
namespace {

using target::file_exists;

constexpr DWORD A_DIRECTORY = FILE_ATTRIBUTE_DIRECTORY;

struct ExistsCase {
    const char* what;
    const char* made;  // relative to the workspace; empty for nothing
    // Compared with A_DIRECTORY for equality, so a case cannot combine the directory bit with
    // other marks.
    DWORD marks;       // the file's attributes, or A_DIRECTORY
    const char* asked;
    short expected;
};

TEST(FileExists, CountsAFileWhateverItsMarksAndCase) {
    const std::vector<ExistsCase> cases = {
        {"plain file", "BBS.EXE", FILE_ATTRIBUTE_NORMAL, "BBS.EXE", -1},
        {"lower-case name", "bbs.exe", FILE_ATTRIBUTE_NORMAL, "BBS.EXE", -1},
        {"asked in lower case", "BBS.EXE", FILE_ATTRIBUTE_NORMAL, "bbs.exe", -1},
        {"hidden", "BBS.EXE", FILE_ATTRIBUTE_HIDDEN, "BBS.EXE", -1},
        {"system", "BBS.EXE", FILE_ATTRIBUTE_SYSTEM, "BBS.EXE", -1},
        {"read-only", "BBS.EXE", FILE_ATTRIBUTE_READONLY, "BBS.EXE", -1},
        {"archive", "BBS.EXE", FILE_ATTRIBUTE_ARCHIVE, "BBS.EXE", -1},
        {"every mark", "BBS.EXE",
         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE,
         "BBS.EXE", -1},
        {"in a directory named in UTF-8", "T\xC3\xA9l\xC3\xA9\\BBS.EXE", FILE_ATTRIBUTE_NORMAL,
         "T\xC3\xA9l\xC3\xA9\\BBS.EXE", -1},
        {"forward slash", "board\\BBS.EXE", FILE_ATTRIBUTE_NORMAL, "board/BBS.EXE", -1},
        {"directory", "BBS.EXE", A_DIRECTORY, "BBS.EXE", 0},
        {"missing", "", 0, "BBS.EXE", 0},
        {"another name", "BBS.EX_", FILE_ATTRIBUTE_NORMAL, "BBS.EXE", 0},
        {"missing directory", "", 0, "NOWHERE\\BBS.EXE", 0},
    };
    for (const ExistsCase& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace space;
        if (*c.made != '\0') {
            const fs::path made = space.root / from_utf8(c.made);
            // Cases such as board\BBS.EXE need their directory first: `write_file` makes none and
            // reports no failure.
            fs::create_directories(made.parent_path());
            if (c.marks == A_DIRECTORY) {
                fs::create_directory(made);
            } else {
                write_file(made, board_bytes(BOARD_SIZE));
                // The marks follow the writing, since a read-only file would refuse the bytes. If
                // they could not be set, the case would pass as a plain file, hence the assertion.
                ASSERT_TRUE(SetFileAttributesW(made.c_str(), c.marks));
            }
        }
        // Joined as a string and not as an fs::path, so that the slash in board/BBS.EXE is handed
        // over as written.
        EXPECT_EQ(file_exists(utf8(space.root) + "\\" + c.asked), c.expected);
    }
}

TEST(FileExists, RefusesNamesThatNameNoFile) {
    EXPECT_EQ(file_exists(""), 0);
    // The length 12 counts the ten characters of the name, the NUL and the X; without it the
    // string would end at the NUL and name an ordinary path.
    EXPECT_EQ(file_exists(std::string("C:\\BBS.EXE\0X", 12)), 0);
    EXPECT_EQ(file_exists("\xFF\xFE\\BBS.EXE"), 0);  // no UTF-8
}

TEST(FileExists, IsSilentAboutADriveThatIsNotThere) {
    // Drive letters from the end of the alphabet down to the first one that names nothing.
    for (char drive = 'Y'; drive > 'C'; --drive) {
        const std::wstring root = {static_cast<wchar_t>(drive), L':', L'\\'};
        if (GetDriveTypeW(root.c_str()) != DRIVE_NO_ROOT_DIR) continue;
        EXPECT_EQ(file_exists(std::string{drive} + ":\\BBS.EXE"), 0);
        return;
    }
    GTEST_SKIP() << "every drive letter names a drive";
}

TEST(LookForBoard, ADriveLetterAloneTestsTheRootOfThatDrive) {
    const fs::path root_file = "C:\\BBS.EXE";
    // A file already there would be overwritten here and deleted at the end.
    if (fs::exists(root_file)) GTEST_SKIP() << "C:\\BBS.EXE is somebody else's";
    write_file(root_file, board_bytes(BOARD_SIZE));
    // `write_file` says nothing when it fails, so the file's absence is the sign that writing was
    // refused.
    if (!fs::exists(root_file)) GTEST_SKIP() << "this user may not write in C:\\";
    const target::Board board = target::look_for_board("C:");
    EXPECT_EQ(board.found, -1);
    EXPECT_EQ(board.path, "C:\\BBS.EXE");
    // The checks above do not stop the test when they fail, so the removal is still reached; the
    // second look then needs the file gone.
    fs::remove(root_file);
    EXPECT_EQ(target::look_for_board("C:").found, 0);
}

TEST(LookForBoard, EndsTheDirectoryWithABackslashOnce) {
    Workspace space;
    write_file(space.target, board_bytes(BOARD_SIZE));
    for (const std::string& dir : {utf8(space.root), utf8(space.root) + "\\"}) {
        const target::Board board = target::look_for_board(dir);
        EXPECT_EQ(board.found, -1) << dir;
        EXPECT_EQ(board.path, utf8(space.root) + "\\BBS.EXE");
    }
}

}  // namespace
}  // namespace kestrel::windows_test
