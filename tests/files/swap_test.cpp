// The file written is the regular file that was read: BBS.EXE swapped while the question waits (another
// file renamed onto the name, a device or a FIFO in its place) and a swap racing --set. A different file is
// written only when its field still holds what the read found; a device is never opened, so its open cannot
// act.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pty_harness.h"
#include "workspace.h"

namespace kestrel::files_test {
namespace {

using namespace std::chrono_literals;

const std::string SHOWN_HELLO = std::string(11, ' ') + "HELLO" + std::string(11, ' ');

pty::Predicate shows_row(std::string row) {
    return [row](const pty::Session& session) {
        const std::vector<std::string> rows = pty::screen_rows(session);
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
}

// The dialogue on the board with HELLO on its command line, `swap` made while the question waits, then Y:
// the run's exit and, when it failed, the report.
std::string answer_after(const Workspace& space, const std::function<void()>& swap, std::string& report) {
    auto session = pty::start({KESTREL_BINARY, space.board, "HELLO"});
    if (!pty::wait_for_text(*session, 5, 1, "Save Changes (Y/N/Q)?")) return pty::dump_screen(*session);
    swap();
    if (!pty::send(*session, "y")) return "the answer could not be typed";
    const auto ended_or_waits = [](const pty::Session& shown) {
        return shown.exit.has_value() || shown.terminal_closed ||
               shows_row("Hit any key to return to system")(shown);
    };
    if (!pty::wait_for(*session, ended_or_waits)) return pty::dump_screen(*session);
    if (shows_row("Hit any key to return to system")(*session)) {
        for (const std::string& row : pty::screen_rows(*session))
            if (row.find(" in module KESTREL ") != std::string::npos) report = row;
        std::this_thread::sleep_for(300ms);  // past the pause that drops keys typed ahead
        pty::send(*session, "x");
    }
    return pty::to_string(pty::wait_exit(*session));
}

void rename_onto(const std::string& from, const std::string& to) {
    ASSERT_EQ(rename(from.c_str(), to.c_str()), 0) << from;
}

TEST(SwappedAtTheQuestion, AnotherFileIsWrittenOnlyWhenItsFieldIsWhatWasRead) {
    struct Case {
        const char* what;
        std::string_view line;  // at the field of the file swapped in
        const char* exit;
        const char* report;
    };
    const std::vector<Case> cases = {
        {"a file with another line", NEW_LINE, "exit 255",
         "File not found in module KESTREL  at address 2000:0100"},
        {"a copy, the same line", STORED_LINE, "exit 0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace space;
        write_file(space.target, board_bytes(BOARD_SIZE));
        const std::string kept = space.root + "/read";  // the file read, under a second name
        ASSERT_EQ(link(space.target.c_str(), kept.c_str()), 0);
        const std::string other = space.board + "/other";
        const std::string other_bytes = board_bytes(BOARD_SIZE, c.line);
        write_file(other, other_bytes);
        std::string report;
        EXPECT_EQ(answer_after(
                      space, [&] { rename_onto(other, space.target); }, report),
                  c.exit);
        EXPECT_EQ(report, c.report);
        EXPECT_EQ(read_file(kept), board_bytes(BOARD_SIZE));
        const std::string now = read_file(space.target);
        if (std::string_view(c.exit) == "exit 0") {
            EXPECT_EQ(now.substr(FIELD_START, FIELD_WIDTH), SHOWN_HELLO);
            EXPECT_EQ(now.substr(0, FIELD_START), other_bytes.substr(0, FIELD_START));
        } else {
            EXPECT_EQ(now, other_bytes);
        }
    }
}

TEST(SwappedAtTheQuestion, NothingButARegularFileIsOpened) {
    struct Case {
        const char* what;
        Entry entry;
    };
    const std::vector<Case> cases = {
        {"a link to a device", {Kind::symlink, "swapped", "/dev/null"}},
        {"a FIFO", {Kind::fifo, "swapped"}},
        {"a socket", {Kind::socket, "swapped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace space;
        write_file(space.target, board_bytes(BOARD_SIZE));
        make_entry(space.board, c.entry);
        std::string report;
        EXPECT_EQ(answer_after(
                      space, [&] { rename_onto(space.board + "/swapped", space.target); }, report),
                  "exit 255");
        const std::string expected =
            c.entry.kind == Kind::directory ? "Path/File access error" : "File not found";
        EXPECT_EQ(report, expected + " in module KESTREL  at address 2000:0100");
    }
}

constexpr std::size_t IMAGE_SIZE = 256 * 1024;  // whole sectors, past the field

// A loop device over a disk image, as the board's account would swap one in; removed at the end.
struct LoopDevice {
    explicit LoopDevice(const std::string& image) {
        write_file(image, std::string(IMAGE_SIZE, '\0'));
        const std::string command = "losetup -f --show " + image + " 2>/dev/null";
        FILE* output = popen(command.c_str(), "r");
        char line[256] = {};
        if (output != nullptr && fgets(line, sizeof line, output) != nullptr) device = line;
        const int status = output != nullptr ? pclose(output) : -1;
        if (!device.empty() && device.back() == '\n') device.pop_back();
        if (status != 0) {
            refusal = "losetup could not attach a loop device";
            device.clear();
        }
    }
    ~LoopDevice() {
        if (!device.empty()) std::system(("losetup -d " + device).c_str());
    }
    std::string device;
    std::string refusal;
};

// `kestrel --set BOARD HELLO` with its outputs dropped: its exit status, -1 when it did not exit.
int set_hello(const Workspace& space) {
    const pid_t child = fork();
    if (child == 0) {
        redirect_output("/dev/null");
        if (dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(126);
        execl(KESTREL_BINARY, "kestrel", "--set", space.board.c_str(), "HELLO", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The name swapped between a board and a link to a loop device while --set runs, again and again: the
// device's image never gets the line.
TEST(SwapRacingSet, TheDeviceIsNeverWritten) {
    if (!privileged()) GTEST_SKIP() << "a loop device needs root";
    Workspace space;
    const std::string image = space.root + "/disk.img";
    LoopDevice loop(image);
    if (loop.device.empty()) GTEST_SKIP() << loop.refusal;
    const std::string link = space.board + "/link";
    ASSERT_EQ(symlink(loop.device.c_str(), link.c_str()), 0);
    write_file(space.target, board_bytes(BOARD_SIZE));
    // The two names trade places, atomically and as fast as the system can.
    NameSwap swap(link, space.target);
    int refused = 0;
    for (int run = 0; run < 200; ++run)
        refused += set_hello(space) != 0;
    swap.stop();
    EXPECT_TRUE(read_file(image) == std::string(IMAGE_SIZE, '\0')) << "the device's image was written";
    EXPECT_GT(refused, 0) << "the swap never met the program: the race was not run";
    // The board itself, back at its name with the swap over, is written as ever.
    struct stat status {};
    if (lstat(space.target.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, space.target.c_str(), RENAME_EXCHANGE);
    EXPECT_EQ(set_hello(space), 0);
    EXPECT_EQ(read_file(space.target).substr(FIELD_START, FIELD_WIDTH), SHOWN_HELLO);
}

// The name swapped between a board and a FIFO while --set runs, again and again: the FIFO is never opened
// for access (its open would wake a program waiting at its other end, as a device's open can act), however
// close to the open the swap comes.
TEST(SwapRacingSet, NothingButTheBoardIsOpened) {
    Workspace space;
    const std::string fifo = space.board + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    write_file(space.target, board_bytes(BOARD_SIZE));
    // Every open of the FIFO for access is told; a look at it through O_PATH opens nothing and is not.
    const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(inotify_add_watch(opens, fifo.c_str(), IN_OPEN), 0);
    NameSwap swap(fifo, space.target);
    int refused = 0;
    for (int run = 0; run < 300; ++run)
        refused += set_hello(space) != 0;
    swap.stop();
    inotify_event events[64];
    const ssize_t told = read(opens, events, sizeof events);
    close(opens);
    EXPECT_LE(told, 0) << "the FIFO was opened for access";
    EXPECT_GT(refused, 0) << "the swap never met the program: the race was not run";
}

// Where /proc is not mounted (a bare chroot), the open for access takes the name again and compares what it
// took with what was looked at: the board is read and written as ever. Only the program's own descriptor
// folder is hidden (the program keeps its process id across the exec), as the sanitizers read the rest.
TEST(WithoutProc, TheBoardIsReadAndWritten) {
    if (!privileged()) GTEST_SKIP() << "hiding /proc in a mount namespace of its own needs root";
    Workspace space;
    write_file(space.target, board_bytes(BOARD_SIZE));
    const std::string report = space.root + "/report";
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", "/proc/self/fd", "tmpfs", 0, nullptr) != 0)
            _exit(125);
        redirect_output(report);
        if (dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(126);
        execl(KESTREL_BINARY, "kestrel", "--set", space.board.c_str(), "HELLO", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 125)
        GTEST_SKIP() << "the system refused a mount namespace with /proc/self/fd hidden";
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(report);
    const std::string now = read_file(space.target);
    EXPECT_EQ(now.substr(FIELD_START, FIELD_WIDTH), SHOWN_HELLO);
    EXPECT_EQ(now.substr(0, FIELD_START), board_bytes(BOARD_SIZE).substr(0, FIELD_START));
}

}  // namespace
}  // namespace kestrel::files_test
