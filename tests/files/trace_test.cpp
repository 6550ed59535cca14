// What the target file costs the system, watched with strace: one open of BBS.EXE, one positioned transfer
// of the field, the flush after a write, the close, and no other call on the file but the size of a file that
// ends inside the field and, before the write, the one look at the file's mode that tells whether it is
// marked read-only; on a failure, the field put back, the close and the report in their order.
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "workspace.h"

namespace kestrel::files_test {
namespace {

struct Trace {
    std::vector<std::string> lines;
    int status = -1;      // the driver's exit status
    std::string refusal;  // why there is no trace
};

// Runs the target driver under strace, with the file size limited to `size_limit` bytes when it is not 0 and
// the flush made to fail with `flush_fails`.
Trace traced(const std::vector<std::string>& arguments, const std::string& log, rlim_t size_limit = 0,
             bool flush_fails = false) {
    Trace trace;
    if (access("/usr/bin/strace", X_OK) != 0) {
        trace.refusal = "strace is not installed";
        return trace;
    }
    std::vector<std::string> command = {"/usr/bin/strace", "-qq", "-e", "signal=none", "-o", log,
                                        TARGET_DRIVER};
    if (flush_fails) command.insert(command.end() - 1, {"-e", "inject=fdatasync:error=EIO"});
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t child = fork();
    if (child == 0) {
        redirect_output("/dev/null");
        if (size_limit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = size_limit;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        exec_traced(command);
    }
    int status = 0;
    waitpid(child, &status, 0);
    trace.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream text(access(log.c_str(), R_OK) == 0 ? read_file(log) : "");
    for (std::string line; std::getline(text, line);)
        trace.lines.push_back(line);
    if (trace.lines.empty() || trace.lines.front().rfind("execve(", 0) != 0) {
        trace.refusal = "strace could not trace the driver here (status " + std::to_string(status) + ")";
    }
    return trace;
}

// The calls made on the descriptors that each open of `path` gave, up to their close, and the report's write
// to standard output after the first open, in their order: the name is taken by a descriptor that opens
// nothing (HELD), and the open for access (FD) goes through it. The bytes strace shows for data become
// "...", its padding goes; `name_flags` and `open_flags` are the first open's of each.
std::vector<std::string> calls_on_target(const std::vector<std::string>& lines, const std::string& path,
                                         std::string& name_flags, std::string& open_flags) {
    // By its path, or by its last component in the directory that a superuser's run took and judged.
    const std::string base = path.substr(path.rfind('/') + 1);
    const std::regex named("^openat\\((?:AT_FDCWD, \"" + path + "\"|\\d+, \"" + base +
                           "\"), ([A-Z_|]+)\\) = (\\d+)$");
    const std::regex through("^openat\\(AT_FDCWD, \"/proc/self/fd/(\\d+)\", ([A-Z_|]+)\\) = (\\d+)$");
    const std::regex data("\"(\\\\.|[^\"\\\\])*\"(\\.\\.\\.)?");
    const std::regex padding("\\) +=");
    // The look at the file's mode, whichever call the C library makes of it, with the mode kept.
    const std::regex mode_look(
        "^(fstat|newfstatat)\\((HELD|FD), .*st_mode=S_IF[A-Z]+\\|(0[0-7]+).*\\) = (.*)$");
    std::vector<std::string> calls;
    std::string held;
    std::string fd;
    bool opened_once = false;
    for (const std::string& line : lines) {
        std::smatch match;
        if (std::regex_match(line, match, named)) {
            if (!opened_once) name_flags = match[1];
            opened_once = true;
            held = match[2];
            continue;
        }
        if (!held.empty() && std::regex_match(line, match, through) && match[1] == held) {
            if (open_flags.empty()) open_flags = match[2];
            fd = match[3];
            continue;
        }
        if (!opened_once) continue;
        const auto on = [&line](const std::string& descriptor) {
            return !descriptor.empty() && (line.find("(" + descriptor + ",") != std::string::npos ||
                                           line.find("(" + descriptor + ")") != std::string::npos);
        };
        const bool on_held = on(held);
        const bool on_target = on(fd);
        const bool report = line.rfind("write(1, \"\\r\\n", 0) == 0;
        if (!on_held && !on_target && !report) continue;
        std::string call = std::regex_replace(std::regex_replace(line, data, "..."), padding, ") =");
        if (on_held) call = std::regex_replace(call, std::regex("\\(" + held + "([,)])"), "(HELD$1");
        if (on_target) call = std::regex_replace(call, std::regex("\\(" + fd + "([,)])"), "(FD$1");
        call = std::regex_replace(call, mode_look, "fstat($2) = $4, mode $3");
        calls.push_back(call);
        if (line.rfind("close(" + held + ")", 0) == 0) held.clear();
        if (line.rfind("close(" + fd + ")", 0) == 0) fd.clear();
    }
    return calls;
}

std::set<std::string> flag_set(const std::string& flags) {
    std::set<std::string> set;
    std::istringstream text(flags);
    for (std::string flag; std::getline(text, flag, '|');)
        set.insert(flag);
    return set;
}

struct TraceCase {
    const char* what;
    Entry file;
    std::vector<std::string> verb;  // and the text to write
    rlim_t size_limit;
    int status;
    std::vector<std::string> calls;
    std::size_t size = BOARD_SIZE;  // of a regular file
    std::size_t opens = 1;
    mode_t mode = 0644;  // of a regular file
    bool flush_fails = false;
};

TEST(TargetFileCalls, OneOpenOneTransferPerAccess) {
    const std::string line(NEW_LINE);
    const std::vector<TraceCase> cases = {
        {"read",
         {Kind::regular, "BBS.EXE"},
         {"read"},
         0,
         0,
         {"fstat(HELD) = 0, mode 0644", "close(HELD) = 0", "pread64(FD, ..., 27, 112693) = 27",
          "close(FD) = 0"}},
        {"read of bbs.exe",
         {Kind::regular, "bbs.exe"},
         {"read"},
         0,
         0,
         {"fstat(HELD) = 0, mode 0644", "close(HELD) = 0", "pread64(FD, ..., 27, 112693) = 27",
          "close(FD) = 0"}},
        {"write",
         {Kind::regular, "BBS.EXE"},
         {"write", line},
         0,
         0,
         {"fstat(HELD) = 0, mode 0644", "close(HELD) = 0", "pwrite64(FD, ..., 27, 112693) = 27",
          "fdatasync(FD) = 0", "close(FD) = 0"}},
        {"write of five bytes",
         {Kind::regular, "BBS.EXE"},
         {"write", "HELLO"},
         0,
         0,
         {"fstat(HELD) = 0, mode 0644", "close(HELD) = 0", "pwrite64(FD, ..., 5, 112693) = 5",
          "fdatasync(FD) = 0", "close(FD) = 0"}},
        {"write of an empty line",
         {Kind::regular, "BBS.EXE"},
         {"write", ""},
         0,
         0,
         {"fstat(HELD) = 0, mode 0644", "close(HELD) = 0", "close(FD) = 0"}},
        {"short write: closed, then reported",
         {Kind::regular, "BBS.EXE"},
         {"write", line},
         FIELD_START + 7,
         255,
         {"fstat(HELD) = 0, mode 0644", "close(HELD) = 0", "pwrite64(FD, ..., 27, 112693) = 7",
          "close(FD) = 0", "write(1, ..., 53) = 53"}},
        {"failed flush: reported, then closed",
         {Kind::regular, "BBS.EXE"},
         {"write", line},
         0,
         255,
         {"fstat(HELD) = 0, mode 0644", "close(HELD) = 0", "pwrite64(FD, ..., 27, 112693) = 27",
          "fdatasync(FD) = -1 EIO (Input/output error) (INJECTED)", "write(1, ..., 60) = 60",
          "close(FD) = 0"},
         BOARD_SIZE,
         1,
         0644,
         true},
        {"read of a file ending inside the field: its size too",
         {Kind::regular, "BBS.EXE"},
         {"read"},
         0,
         0,
         {"fstat(HELD) = 0, mode 0644", "close(HELD) = 0", "pread64(FD, ..., 27, 112693) = 10",
          "lseek(FD, 0, SEEK_END) = 112703", "close(FD) = 0"},
         FIELD_START + 10},
        {"read and write, as a full run",
         {Kind::regular, "BBS.EXE"},
         {"update", line},
         0,
         0,
         {"fstat(HELD) = 0, mode 0644", "close(HELD) = 0", "pread64(FD, ..., 27, 112693) = 27",
          "close(FD) = 0", "fstat(HELD) = 0, mode 0644", "close(HELD) = 0",
          "pwrite64(FD, ..., 27, 112693) = 27", "fdatasync(FD) = 0", "close(FD) = 0"},
         BOARD_SIZE,
         2},
        {"short write after the read: the field put back, closed, reported",
         {Kind::regular, "BBS.EXE"},
         {"update", line},
         FIELD_START + 7,
         255,
         {"fstat(HELD) = 0, mode 0644", "close(HELD) = 0", "pread64(FD, ..., 27, 112693) = 27",
          "close(FD) = 0", "fstat(HELD) = 0, mode 0644", "close(HELD) = 0",
          "pwrite64(FD, ..., 27, 112693) = 7", "pwrite64(FD, ..., 7, 112693) = 7", "close(FD) = 0",
          "write(1, ..., 53) = 53"},
         BOARD_SIZE,
         2},
        {"short write that made the file longer: put back and cut back",
         {Kind::regular, "BBS.EXE"},
         {"update", line},
         FIELD_START + 20,
         255,
         {"fstat(HELD) = 0, mode 0644", "close(HELD) = 0", "pread64(FD, ..., 27, 112693) = 10",
          "lseek(FD, 0, SEEK_END) = 112703", "close(FD) = 0", "fstat(HELD) = 0, mode 0644", "close(HELD) = 0",
          "pwrite64(FD, ..., 27, 112693) = 20", "pwrite64(FD, ..., 10, 112693) = 10",
          "ftruncate(FD, 112703) = 0", "close(FD) = 0", "write(1, ..., 53) = 53"},
         FIELD_START + 10,
         2},
        // Opened for writing all the same when the superuser runs it; the mode refuses the write.
        {"write to a file marked read-only: refused without a write",
         {Kind::regular, "BBS.EXE"},
         {"update", line},
         0,
         255,
         {"fstat(HELD) = 0, mode 0444", "close(HELD) = 0", "pread64(FD, ..., 27, 112693) = 27",
          "close(FD) = 0", "fstat(HELD) = 0, mode 0444", "close(HELD) = 0", "write(1, ..., 66) = 66",
          "close(FD) = 0"},
         BOARD_SIZE,
         2,
         0444},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace space;
        make_entry(space.board, c.file);
        const std::string file = space.board + "/" + c.file.name;
        if (c.size != BOARD_SIZE) write_file(file, board_bytes(c.size));
        if (c.file.kind == Kind::regular) chmod(file.c_str(), c.mode);
        const bool strongest_open = c.mode == 0644 || privileged();
        if (!strongest_open) GTEST_SKIP() << "a file marked read-only opens for writing only for root";
        std::vector<std::string> arguments = {c.verb[0], space.target};
        arguments.insert(arguments.end(), c.verb.begin() + 1, c.verb.end());
        const Trace trace = traced(arguments, space.root + "/trace.txt", c.size_limit, c.flush_fails);
        if (!trace.refusal.empty()) GTEST_SKIP() << trace.refusal;
        EXPECT_EQ(trace.status, c.status);
        std::string name_flags;
        std::string flags;
        EXPECT_EQ(calls_on_target(trace.lines, file, name_flags, flags), c.calls);
        // The superuser follows no link that it has not looked at itself.
        std::set<std::string> expected_name_flags = {"O_CLOEXEC", "O_PATH", "O_RDONLY"};
        if (privileged()) expected_name_flags.insert("O_NOFOLLOW");
        EXPECT_EQ(flag_set(name_flags), expected_name_flags);
        EXPECT_EQ(flag_set(flags), (std::set<std::string>{"O_CLOEXEC", "O_NOCTTY", "O_NONBLOCK", "O_RDWR"}));
        std::size_t naming = 0;
        const std::regex in_its_directory(std::string("^[a-z0-9]+\\(\\d+, \"") + c.file.name + "\",.*");
        for (const std::string& line : trace.lines)
            naming += line.find("\"" + file + "\"") != std::string::npos ||
                      std::regex_match(line, in_its_directory);
        EXPECT_EQ(naming, 2 * c.opens) << "the file is named by its opens, each after one look at it";
    }
}

// Anything but a regular file is looked at and never opened: the open of a device alone can act.
TEST(TargetFileCalls, NothingButARegularFileIsOpened) {
    struct Case {
        const char* what;
        Entry file;
        const char* opened_name;  // what an open would name
    };
    const std::vector<Case> cases = {
        {"a FIFO", {Kind::fifo, "BBS.EXE"}, "BBS.EXE"},
        {"a link to a device", {Kind::symlink, "BBS.EXE", "/dev/zero"}, "/dev/zero"},
        {"a link to a FIFO", {Kind::symlink, "BBS.EXE", "FIFO"}, "FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace space;
        make_entry(space.board, {Kind::fifo, "FIFO"});
        make_entry(space.board, c.file);
        for (const std::vector<std::string>& verb :
             {std::vector<std::string>{"read", space.target}, {"write", space.target, "HELLO"}}) {
            const Trace trace = traced(verb, space.root + "/trace.txt");
            if (!trace.refusal.empty()) GTEST_SKIP() << trace.refusal;
            EXPECT_EQ(trace.status, 255);
            for (const std::string& line : trace.lines)
                EXPECT_FALSE(line.starts_with("openat(") && line.find(c.opened_name) != std::string::npos)
                    << line;
        }
    }
}

// A name the system could not take anyway is turned down before the system is asked.
TEST(TargetFileCalls, NoCallForANameOverThePathLimit) {
    Workspace space;
    const std::string tail = "/" + std::string(200, 'n') + "/BBS.EXE";
    const std::string padding(PATH_MAX - space.board.size() - tail.size(), '/');
    const std::string too_long = space.board + padding + tail;
    ASSERT_EQ(too_long.size(), static_cast<std::size_t>(PATH_MAX));
    for (const std::string& name : {space.board + tail, too_long}) {
        const Trace trace = traced({"exists", name}, space.root + "/trace.txt");
        if (!trace.refusal.empty()) GTEST_SKIP() << trace.refusal;
        std::size_t calls = 0;
        for (const std::string& line : trace.lines)
            calls += line.find(std::string(200, 'n')) != std::string::npos;
        EXPECT_EQ(calls > 0, name.size() < PATH_MAX) << name.size() << " bytes";
    }
}

}  // namespace
}  // namespace kestrel::files_test
