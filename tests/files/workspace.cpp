// The boards and set-ups that the file tests share.
#include "workspace.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kestrel::files_test {

namespace {

// Used as user and as group id when a run by root steps down.
constexpr uid_t NOBODY = 65534;

// Reads errno when called, so it belongs directly after the failed call, before anything else can
// change the value.
std::string system_error(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Mounts made by a test belong to the test process alone and vanish with it, whatever happens.
bool private_mounts(std::string& refusal) {
    // The process is moved at most once; later calls repeat the first answer and its reason. On
    // success `refusal` is set to an empty string.
    static int state = 0;  // 0 not tried, 1 done, -1 refused
    static std::string why;
    if (state == 0) {
        // The new namespace starts as a copy whose mounts may still pass changes on to the old
        // one. Making everything under / private, which must come second, is what keeps a test's
        // mounts from showing up outside.
        if (unshare(CLONE_NEWNS) != 0) {
            why = system_error("unshare(CLONE_NEWNS)");
        } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why = system_error("making / private");
        }
        state = why.empty() ? 1 : -1;
    }
    refusal = why;
    return state == 1;
}

}  // namespace

std::string board_bytes(std::size_t size, std::string_view line) {
    std::string bytes(size, '\0');
    // Values run from 1 to 251 and are never zero, so zeros added by a write stand out. The i /
    // 251 term shifts each block by one: byte 0 is 1 and byte 251 is 2, so data moved by a whole
    // block is noticed.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251) % 251 + 1);
    // The line is cut where the file ends: a size of FIELD_START + 10 takes ten of its bytes, and
    // a size below the field takes none.
    for (std::size_t i = 0; i < line.size() && FIELD_START + i < size; ++i)
        bytes[FIELD_START + i] = line[i];
    return bytes;
}

std::string read_file(const std::string& path) {
    // A test's file may be closed to its owner on purpose; the owner opens it up for the moment.
    struct stat status {};
    // The chmod stands last, so `closed` is true only if the mode was really changed, as from 0200
    // to 0600. Root needs no such help.
    const bool closed = stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && !privileged() &&
                        (status.st_mode & S_IRUSR) == 0 && chmod(path.c_str(), status.st_mode | S_IRUSR) == 0;
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The iterators work on the buffer and leave the stream's state alone, so this mainly tells
    // whether the open worked; an empty file is no error.
    const bool read = static_cast<bool>(in) || in.eof();
    // The mode goes back before the throw, so a failed read does not leave the file opened up. The
    // mask drops the file type bits.
    if (closed) chmod(path.c_str(), status.st_mode & 07777);
    if (!read) throw std::runtime_error("cannot read " + path);
    return bytes;
}

void write_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::map<std::string, std::string> snapshot(const std::string& directory) {
    std::map<std::string, std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename();
        // Links are not followed, and only regular files are opened; opening a FIFO to read would
        // wait for a writer. Other entries are recorded by kind alone, so a link's new destination
        // would go unnoticed.
        const auto status = entry.symlink_status();
        if (status.type() == std::filesystem::file_type::regular) {
            held[name] = read_file(entry.path());
        } else {
            held[name] = "<kind " + std::to_string(static_cast<int>(status.type())) + ">";
        }
    }
    return held;
}

// A failed assertion in here only leaves this function: the test is marked as failed, but the
// caller carries on.
void make_entry(const std::string& board, const Entry& entry) {
    const std::string path = board + "/" + entry.name;
    switch (entry.kind) {
        case Kind::regular:
            write_file(path, board_bytes(BOARD_SIZE, entry.line));
            break;
        case Kind::directory:
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
            break;
        case Kind::fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
            break;
        case Kind::socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // Strictly less, so that at least one zero byte of the cleared address still ends the
            // path.
            ASSERT_LT(path.size(), sizeof address.sun_path) << "temporary directory too deep for a socket";
            path.copy(address.sun_path, path.size());
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
            // The socket's name stays in the directory after the close, and the name is all the
            // tests need.
            close(fd);
            break;
        }
        case Kind::symlink:
            // The link text is stored unchecked, so it may dangle; a relative one such as "real"
            // is resolved from the board's directory.
            ASSERT_EQ(symlink(entry.link_to, path.c_str()), 0) << path;
            break;
    }
}

bool privileged() {
    return geteuid() == 0;
}

uid_t ordinary_uid() {
    return privileged() ? NOBODY : geteuid();
}

void become_ordinary_user() {
    if (!privileged()) return;
    // The groups must go while the process is still root, since setuid gives up the right to
    // change them. It also gives up the way back, so this belongs in a child process.
    if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(121);
}

// The body's result travels as an exit status, so it must lie between 0 and 255; -1 means that the
// fork failed or the child was ended by a signal. _exit keeps the child from running the parent's
// exit handlers.
int as_ordinary_user(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        become_ordinary_user();
        _exit(body());
    }
    int status = 0;
    // The fork is checked first because waitpid(-1) would wait for any child at all.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void redirect_output(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // The copy made by dup2 does not inherit close-on-exec, so standard output survives a later
    // exec while the first descriptor does not.
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(122);
    ::close(fd);
}

void type_on_input(std::string_view typed) {
    int answer[2];
    // Nobody reads yet, so the text must fit into the pipe or the write would block.
    if (pipe(answer) != 0 ||
        write(answer[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()) ||
        dup2(answer[0], STDIN_FILENO) < 0)
        _exit(126);
    close(answer[0]);
    // With the last writing end closed, the reader meets the end of input after the typed text
    // instead of waiting for more.
    close(answer[1]);
}

// The thread keeps its own copies of the paths, as the caller's strings may be gone before it
// ends. Each exchange is atomic, so both names exist at every moment and only what they stand for
// changes; both must exist beforehand.
NameSwap::NameSwap(const std::string& one, const std::string& other)
    : swapper([this, one, other] {
          while (!done)
              renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
      }) {}

NameSwap::~NameSwap() {
    stop();
}

void NameSwap::stop() {
    done = true;
    // Once joined, the thread is no longer joinable, so the destructor may follow an explicit
    // stop.
    if (swapper.joinable()) swapper.join();
}

void exec_traced(std::vector<std::string> command) {
    // The leak check cannot work in a process that is already being traced. The setting must
    // precede execv, which hands the environment on.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

Workspace::Workspace() {
    const char* tmp = getenv("TMPDIR");
    std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kestrel-files-XXXXXX";
    // mkdtemp replaces the X's in place, so `name` holds the real directory only from here on.
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error(system_error("mkdtemp"));
    root = name;
    board = root + "/board";
    target = board + "/BBS.EXE";
    report = root + "/report.txt";
    // An ordinary user must reach the board when the tests step down from root.
    if (chmod(root.c_str(), 0755) != 0 || mkdir(board.c_str(), 0755) != 0) {
        throw std::runtime_error(system_error("preparing " + root));
    }
}

Workspace::~Workspace() {
    // The order matters: an immutable file cannot be removed, and one on a mounted board can be
    // reached only before the unmount. Only the one flag is cleared.
    for (const std::string& path : immutable) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) ::close(fd);
    }
    // Latest first, since a later mount may lie on an earlier one; detaching works even while
    // something is still in use.
    for (auto mount_point = mounts.rbegin(); mount_point != mounts.rend(); ++mount_point) {
        umount2(mount_point->c_str(), MNT_DETACH);
    }
    // Directories a test made unreadable must be opened up again before they can be removed.
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Setting permissions follows links, so links are left out to spare whatever they point to
        // outside. A directory is opened up before the iterator's next step tries to enter it.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(root, ignored);
}

// The tmpfs covers what the board directory held before, so entries must be made after this call.
bool Workspace::mount_board_tmpfs(const std::string& options, std::string& refusal) {
    if (!private_mounts(refusal)) return false;
    if (mount("kestrel-test", board.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        refusal = system_error("mounting a tmpfs");
        return false;
    }
    mounts.push_back(board);
    return true;
}

// Works only on a board that is already a mount of its own, and files must be in place before it.
bool Workspace::remount_board_read_only(std::string& refusal) {
    if (mount(nullptr, board.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        refusal = system_error("remounting read-only");
        return false;
    }
    return true;
}

bool Workspace::make_immutable(const std::string& path, std::string& refusal) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags |= FS_IMMUTABLE_FL;
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // The message is built before the close, which could change errno. Only a path that was really
    // marked is noted for the destructor to undo.
    if (!done) refusal = system_error("marking " + path + " immutable");
    if (fd >= 0) ::close(fd);
    if (done) immutable.push_back(path);
    return done;
}

}  // namespace kestrel::files_test
