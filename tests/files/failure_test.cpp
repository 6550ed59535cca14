// Every failure that a real Linux file system can give the target file, each ending the run with its report
// on standard output, exit status 255, and the board directory as it was. Each runs in a child process, as
// the program would; cases that need root or a mount are skipped, with the reason, where the system refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/console.h"
#include "target/target.h"
#include "workspace.h"

namespace kestrel::files_test {
namespace {

enum class Condition {
    missing_directory,
    directory_is_a_file,
    removed_after_check,
    directory_swapped_in,
    fifo_swapped_in,
    read_only_fifo_swapped_in,
    socket_swapped_in,
    device_swapped_in,
    unreadable_memory,
    no_access,
    write_only_file,
    read_only_file,
    read_only_mark_for_root,
    immutable_file,
    read_only_file_system,
    read_only_mark_on_read_only_file_system,
    running_executable,
    leased_file,
    full_disk,
    file_size_limit,
    no_free_descriptor,
};

// What the child does, as the program would: read the field; read it (it must come out right), close and
// write; or only write.
enum class Operation { read, read_then_write, write };

// Whether the whole program meets the condition too: it must hold already when the existence test looks,
// and the program must be able to start under it.
enum class Seen { by_the_calls, by_the_program_too };

struct FailureCase {
    const char* name;
    Condition condition;
    Operation operation;
    Seen seen;
    const char* message;
    const char* address;
    std::size_t board_size = BOARD_SIZE;  // of BBS.EXE
    std::size_t field_limit = 0;          // how far into the field the file may reach, under a size limit
};

constexpr FailureCase CASES[] = {
    {"MissingDirectory", Condition::missing_directory, Operation::read, Seen::by_the_calls, "Path not found",
     "1000:0100"},
    {"DirectoryIsAFile", Condition::directory_is_a_file, Operation::read, Seen::by_the_calls,
     "Path not found", "1000:0100"},
    {"RemovedBeforeTheRead", Condition::removed_after_check, Operation::read, Seen::by_the_calls,
     "File not found", "1000:0100"},
    {"RemovedBeforeTheWrite", Condition::removed_after_check, Operation::write, Seen::by_the_calls,
     "File not found", "2000:0100"},
    {"DirectorySwappedIn", Condition::directory_swapped_in, Operation::read, Seen::by_the_calls,
     "Path/File access error", "1000:0100"},
    // Anything but a regular file is no longer the board that the existence test found, and is never opened.
    {"FifoSwappedIn", Condition::fifo_swapped_in, Operation::read, Seen::by_the_calls, "File not found",
     "1000:0100"},
    {"FifoSwappedInBeforeTheWrite", Condition::fifo_swapped_in, Operation::write, Seen::by_the_calls,
     "File not found", "2000:0100"},
    {"ReadOnlyFifoSwappedIn", Condition::read_only_fifo_swapped_in, Operation::read, Seen::by_the_calls,
     "File not found", "1000:0100"},
    {"SocketSwappedIn", Condition::socket_swapped_in, Operation::read, Seen::by_the_calls, "File not found",
     "1000:0100"},
    {"DeviceSwappedIn", Condition::device_swapped_in, Operation::write, Seen::by_the_calls, "File not found",
     "2000:0100"},
    {"ReadFailsOnTheDevice", Condition::unreadable_memory, Operation::read, Seen::by_the_program_too,
     "Device I/O error", "1000:0200"},
    {"NoAccessAtAll", Condition::no_access, Operation::read, Seen::by_the_program_too,
     "Path/File access error", "1000:0100"},
    {"WriteOnlyFile", Condition::write_only_file, Operation::read, Seen::by_the_program_too,
     "Path/File access error", "1000:0200"},
    {"ReadOnlyFile", Condition::read_only_file, Operation::read_then_write, Seen::by_the_program_too,
     "Path/File access error", "2000:0200"},
    // No write bit for anyone: read-only for the superuser too, as a DOS file with its read-only mark.
    {"ReadOnlyFileForRoot", Condition::read_only_mark_for_root, Operation::read_then_write,
     Seen::by_the_program_too, "Path/File access error", "2000:0200"},
    {"ImmutableFile", Condition::immutable_file, Operation::read_then_write, Seen::by_the_program_too,
     "Path/File access error", "2000:0200"},
    {"ReadOnlyFileSystem", Condition::read_only_file_system, Operation::read_then_write,
     Seen::by_the_program_too, "Permission denied", "2000:0200"},
    // The file's own read-only mark refuses the write before the read-only disk does.
    {"ReadOnlyMarkOnReadOnlyFileSystem", Condition::read_only_mark_on_read_only_file_system,
     Operation::read_then_write, Seen::by_the_program_too, "Path/File access error", "2000:0200"},
    // A program runs from the file: it is read, and the write is refused as for a file another program
    // holds.
    {"RunningExecutable", Condition::running_executable, Operation::read_then_write, Seen::by_the_program_too,
     "Permission denied", "2000:0200"},
    {"LeasedByAnotherProgram", Condition::leased_file, Operation::read, Seen::by_the_program_too,
     "Permission denied", "1000:0100"},
    // The field lies beyond the end of the short BBS.EXE, so the write must grow it.
    {"FullDisk", Condition::full_disk, Operation::write, Seen::by_the_program_too, "Disk full", "2000:0200",
     100000},
    // A write that stops short inside the field: what the read found goes back, and a file that the write
    // made longer is cut back to its size.
    {"FileSizeLimitInsideTheField", Condition::file_size_limit, Operation::read_then_write,
     Seen::by_the_program_too, "Disk full", "2000:0200", BOARD_SIZE, 7},
    {"FileSizeLimitInsideTheFieldOfAFileEndingThere", Condition::file_size_limit, Operation::read_then_write,
     Seen::by_the_program_too, "Disk full", "2000:0200", FIELD_START + 10, 20},
    {"FileSizeLimitInsideTheFieldOfAFileEndingBeforeIt", Condition::file_size_limit,
     Operation::read_then_write, Seen::by_the_program_too, "Disk full", "2000:0200", 100000, 7},
    {"FileSizeLimitAtTheField", Condition::file_size_limit, Operation::write, Seen::by_the_program_too,
     "Disk full", "2000:0200"},
    {"NoFreeDescriptor", Condition::no_free_descriptor, Operation::read, Seen::by_the_calls, "Too many files",
     "1000:0100"},
};

// Test names and messages show the case's name, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

using Clock = std::chrono::steady_clock;
constexpr unsigned HANG_LIMIT_S = 20;
rlimit limit_before_exhaustion{};

class FailureTest : public ::testing::TestWithParam<FailureCase> {
  protected:
    void TearDown() override {
        if (lease_fd >= 0) {
            fcntl(lease_fd, F_SETLEASE, F_UNLCK);
            close(lease_fd);
            signal(SIGIO, SIG_DFL);
        }
        if (running > 0) {
            kill(running, SIGKILL);
            waitpid(running, nullptr, 0);
        }
    }

    // Sets the case's condition up on a board that the existence test has accepted; the reason when it
    // cannot be.
    std::string prepare(const FailureCase& c);
    // What the child must change in itself before the operation: the calls themselves, or the whole
    // program, which must keep a file-size limit from ending it by its signal on its own.
    enum class Runner { calls, program };
    void prepare_child(const FailureCase& c, Runner runner);
    // Runs the program in a child under the case's condition with `args`, standard output (and, with
    // `errors_too`, standard error) going to the report and `typed` ahead on standard input when there is
    // any: it must end with status 255.
    void expect_program_fails(const FailureCase& c, const std::vector<std::string>& args, bool errors_too,
                              std::string_view typed);

    std::string needs_root() const { return privileged() ? "" : "needs root"; }
    std::string start_running_target();
    std::string lease_target();
    std::string fill_disk();

    Workspace space;
    std::string path;  // the path handed to the operation
    pid_t running = -1;
    int lease_fd = -1;
};

std::string FailureTest::prepare(const FailureCase& c) {
    const Condition condition = c.condition;
    path = space.target;
    std::string refusal;
    switch (condition) {
        case Condition::read_only_file_system:
        case Condition::read_only_mark_on_read_only_file_system:
        case Condition::full_disk:
            if (!privileged()) return needs_root();
            if (!space.mount_board_tmpfs("size=256k,mode=0755", refusal)) return refusal;
            break;
        default:
            break;
    }
    write_file(space.target, board_bytes(c.board_size));
    if (target::file_exists(space.target) != -1) return "the board was not accepted";
    switch (condition) {
        case Condition::missing_directory:
            path = space.board + "/missing/BBS.EXE";
            break;
        case Condition::directory_is_a_file:
            path = space.target + "/BBS.EXE";
            break;
        case Condition::removed_after_check:
            unlink(space.target.c_str());
            break;
        case Condition::directory_swapped_in:
            unlink(space.target.c_str());
            make_entry(space.board, {Kind::directory, "BBS.EXE"});
            break;
        case Condition::fifo_swapped_in:
            unlink(space.target.c_str());
            make_entry(space.board, {Kind::fifo, "BBS.EXE"});
            break;
        case Condition::read_only_fifo_swapped_in:
            // Only reading is allowed, and an open for reading alone would wait for a writer if it could.
            unlink(space.target.c_str());
            make_entry(space.board, {Kind::fifo, "BBS.EXE"});
            if (chown(space.target.c_str(), ordinary_uid(), static_cast<gid_t>(-1)) != 0)
                return "chown refused";
            chmod(space.target.c_str(), 0444);
            break;
        case Condition::socket_swapped_in:
            unlink(space.target.c_str());
            make_entry(space.board, {Kind::socket, "BBS.EXE"});
            break;
        case Condition::device_swapped_in:
            unlink(space.target.c_str());
            make_entry(space.board, {Kind::symlink, "BBS.EXE", "/dev/zero"});
            break;
        case Condition::unreadable_memory:
            // The child's own memory, where nothing is mapped at the field's offset: the read fails with EIO.
            unlink(space.target.c_str());
            make_entry(space.board, {Kind::symlink, "BBS.EXE", "/proc/self/mem"});
            break;
        case Condition::no_access:
        case Condition::write_only_file:
        case Condition::read_only_file:
            if (chown(space.target.c_str(), ordinary_uid(), static_cast<gid_t>(-1)) != 0)
                return "chown refused";
            chmod(space.target.c_str(), condition == Condition::no_access         ? 0000
                                        : condition == Condition::write_only_file ? 0200
                                                                                  : 0444);
            break;
        case Condition::read_only_mark_for_root:
            if (!privileged()) return needs_root();
            chmod(space.target.c_str(), 0444);
            break;
        case Condition::immutable_file:
            if (!privileged()) return needs_root();
            if (!space.make_immutable(space.target, refusal)) return refusal;
            break;
        case Condition::read_only_mark_on_read_only_file_system:
            chmod(space.target.c_str(), 0444);
            [[fallthrough]];
        case Condition::read_only_file_system:
            if (!space.remount_board_read_only(refusal)) return refusal;
            break;
        case Condition::running_executable:
            return start_running_target();
        case Condition::leased_file:
            return lease_target();
        case Condition::full_disk:
            return fill_disk();
        case Condition::file_size_limit:
        case Condition::no_free_descriptor:
            break;
    }
    return "";
}

void FailureTest::prepare_child(const FailureCase& c, Runner runner) {
    const Condition condition = c.condition;
    alarm(HANG_LIMIT_S);  // a run that hangs ends by the alarm, not with the report's status
    rlimit limit{};
    switch (condition) {
        case Condition::read_only_fifo_swapped_in:
        case Condition::no_access:
        case Condition::write_only_file:
        case Condition::read_only_file:
            become_ordinary_user();
            break;
        case Condition::file_size_limit:
            // The program meets the signal as a shell starts it, whatever this process inherited.
            signal(SIGXFSZ, runner == Runner::calls ? SIG_IGN : SIG_DFL);
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = FIELD_START + c.field_limit;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
            break;
        case Condition::no_free_descriptor:
            getrlimit(RLIMIT_NOFILE, &limit);
            limit_before_exhaustion = limit;
            limit.rlim_cur = 64;
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(123);
            while (dup(STDERR_FILENO) >= 0) {
            }
            if (errno != EMFILE) _exit(124);
            // Once the report is out, the exit itself (and a sanitizer checking it) may need descriptors
            // again.
            std::atexit([] { setrlimit(RLIMIT_NOFILE, &limit_before_exhaustion); });
            break;
        default:
            break;
    }
}

void FailureTest::expect_program_fails(const FailureCase& c, const std::vector<std::string>& args,
                                       bool errors_too, std::string_view typed) {
    std::vector<char*> argv = {const_cast<char*>("kestrel")};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    EXPECT_EXIT(
        {
            redirect_output(space.report);
            if (errors_too && dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(126);
            if (!typed.empty()) type_on_input(typed);
            prepare_child(c, Runner::program);
            execv(KESTREL_BINARY, argv.data());
            _exit(127);
        },
        ::testing::ExitedWithCode(255), "");
}

// A copy of a real executable, running under the name BBS.EXE; the board's bytes follow it up to the board's
// size, so that the field is the board's.
std::string FailureTest::start_running_target() {
    const std::string program = read_file("/bin/sleep");
    if (program.size() >= FIELD_START) return "/bin/sleep reaches the field";
    write_file(space.target, program + board_bytes(BOARD_SIZE).substr(program.size()));
    chmod(space.target.c_str(), 0755);
    running = fork();
    if (running == 0) {
        execl(space.target.c_str(), "BBS.EXE", "600", static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string exe = "/proc/" + std::to_string(running) + "/exe";
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::error_code error;
    while (std::filesystem::read_symlink(exe, error) != space.target) {
        int status = 0;
        if (waitpid(running, &status, WNOHANG) == running) {
            running = -1;
            return "the copied executable would not run here";
        }
        if (Clock::now() > deadline) return "the copied executable did not start in time";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int probe = open(space.target.c_str(), O_RDWR | O_CLOEXEC);
    if (probe >= 0) {
        close(probe);
        return "this kernel lets a running executable be opened for writing";
    }
    return "";
}

// A read lease held by this process: an open for writing by anyone else is refused while it lasts.
std::string FailureTest::lease_target() {
    signal(SIGIO, SIG_IGN);  // the lease-break notice
    lease_fd = open(space.target.c_str(), O_RDONLY | O_CLOEXEC);
    if (lease_fd < 0 || fcntl(lease_fd, F_SETLEASE, F_RDLCK) != 0) {
        return std::string("the system refuses a lease: ") + std::strerror(errno);
    }
    return "";
}

// Fills the board's tmpfs.
std::string FailureTest::fill_disk() {
    const int fd = open((space.board + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(4096, 'F');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    const int error = errno;
    close(fd);
    return error == ENOSPC ? "" : std::string("filling the disk: ") + std::strerror(error);
}

std::string report_of(const FailureCase& c) {
    return std::string("\r\n") + c.message + " in module KESTREL  at address " + c.address + "\r\n";
}

// The field as the read must find it in a board of `size` bytes: zero bytes for what the file lacks.
std::string field_as_read(std::size_t size) {
    const std::string bytes = board_bytes(size);
    std::string field = size > FIELD_START ? bytes.substr(FIELD_START, FIELD_WIDTH) : "";
    field.resize(FIELD_WIDTH, '\0');
    return field;
}

TEST_P(FailureTest, EndsTheRunWithItsReport) {
    const FailureCase& c = GetParam();
    const std::string refusal = prepare(c);
    if (!refusal.empty()) GTEST_SKIP() << refusal;
    const auto expected = snapshot(space.board);

    EXPECT_EXIT(
        {
            redirect_output(space.report);
            // Started as the dialogue starts it, so the report goes where the dialogue's goes.
            console::start();
            prepare_child(c, Runner::calls);
            std::string line(FIELD_WIDTH, ' ');
            if (c.operation != Operation::write) target::read_saver_line(path, line);
            if (c.operation == Operation::read_then_write) {
                if (line != field_as_read(c.board_size)) _exit(125);
                target::close_target_file();
            }
            if (c.operation != Operation::read) target::write_saver_line(path, std::string(NEW_LINE));
        },
        ::testing::ExitedWithCode(255), "");

    EXPECT_EQ(read_file(space.report), report_of(c));
    EXPECT_EQ(snapshot(space.board), expected);
}

// The program itself, with the board and the new line on its command line and Y typed ahead: the screen's
// text, then the same report.
using ProgramFailureTest = FailureTest;

TEST_P(ProgramFailureTest, EndsTheProgramWithTheSameReport) {
    const FailureCase& c = GetParam();
    const std::string refusal = prepare(c);
    if (!refusal.empty()) GTEST_SKIP() << refusal;
    const auto expected = snapshot(space.board);

    expect_program_fails(c, {space.board, std::string(NEW_LINE)}, false, "y");

    const std::string output = read_file(space.report);
    EXPECT_TRUE(output.ends_with(report_of(c))) << output;
    EXPECT_EQ(snapshot(space.board), expected);
}

// --set, as a backup script runs it: the same report as lines on standard error, status 255; a file-size
// limit among the rest, which must not end the program by its signal before the report.
using SetCommandFailureTest = FailureTest;

TEST_P(SetCommandFailureTest, EndsWithTheSameReportOnStandardError) {
    const FailureCase& c = GetParam();
    const std::string refusal = prepare(c);
    if (!refusal.empty()) GTEST_SKIP() << refusal;
    const auto expected = snapshot(space.board);

    expect_program_fails(c, {"--set", space.board, std::string(NEW_LINE)}, true, "");

    EXPECT_EQ(read_file(space.report),
              std::string(c.message) + " in module KESTREL  at address " + c.address + "\n");
    EXPECT_EQ(snapshot(space.board), expected);
}

// --show on a board whose BBS.EXE a program runs from: the field is read as from any other file.
using RunningTarget = FailureTest;

TEST_F(RunningTarget, IsShown) {
    const std::string refusal = start_running_target();
    if (!refusal.empty()) GTEST_SKIP() << refusal;
    EXPECT_EXIT(
        {
            redirect_output(space.report);
            execl(KESTREL_BINARY, "kestrel", "--show", space.board.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file(space.report), std::string(STORED_LINE) + "\n");
}

std::vector<FailureCase> seen_by_the_program() {
    std::vector<FailureCase> cases;
    for (const FailureCase& c : CASES) {
        if (c.seen == Seen::by_the_program_too) cases.push_back(c);
    }
    return cases;
}

// --set writes nothing into a file that ends before the field's end (tests/e2e tells that refusal), so its
// cases are the program's whose board holds the whole field.
std::vector<FailureCase> written_by_set() {
    std::vector<FailureCase> cases;
    for (const FailureCase& c : seen_by_the_program()) {
        if (c.board_size >= FIELD_START + FIELD_WIDTH) cases.push_back(c);
    }
    return cases;
}

std::string case_name(const ::testing::TestParamInfo<FailureCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Linux, FailureTest, ::testing::ValuesIn(CASES), case_name);
INSTANTIATE_TEST_SUITE_P(Linux, ProgramFailureTest, ::testing::ValuesIn(seen_by_the_program()), case_name);
INSTANTIATE_TEST_SUITE_P(Linux, SetCommandFailureTest, ::testing::ValuesIn(written_by_set()), case_name);

}  // namespace
}  // namespace kestrel::files_test
