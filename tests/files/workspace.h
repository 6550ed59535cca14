// Boards on real file systems for the tests: a private directory per test, a stand-in BBS.EXE with a known
// saver line, snapshots of what the directory holds, and the privileged set-ups (mounts, an ordinary user)
// that some failures need. Everything made here is taken away again when the test ends.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kestrel::files_test {

constexpr std::size_t BOARD_SIZE = 140000;
constexpr std::size_t FIELD_START = 112693;
constexpr std::size_t FIELD_WIDTH = 27;
constexpr std::string_view STORED_LINE = "    THE GOLDEN HAVEN BBS   ";
constexpr std::string_view NEW_LINE = "  WELCOME TO THE CRYPT BBS ";

// `size` bytes of a pattern that repeats nowhere near the field, with `line` written at the field (as far as
// the size reaches).
std::string board_bytes(std::size_t size, std::string_view line = STORED_LINE);

// The bytes of a file, even one whose mode keeps its owner out.
std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);

// What a directory holds: each entry's name with the bytes of a regular file, or its kind otherwise.
std::map<std::string, std::string> snapshot(const std::string& directory);

enum class Kind { regular, directory, fifo, socket, symlink };

// One entry to make in a board directory.
struct Entry {
    Kind kind;
    const char* name;
    const char* link_to = "";             // for a symbolic link
    std::string_view line = STORED_LINE;  // for a regular file: its saver line
};

// Makes the entry; a regular file is a board of BOARD_SIZE bytes. Fails the test when the system refuses.
void make_entry(const std::string& board, const Entry& entry);

// Running as root, so that ordinary-user cases must step down and mounts may work.
bool privileged();
// In a child process: from here on an ordinary user (nobody when the tests run as root).
void become_ordinary_user();
// The user id that become_ordinary_user switches to.
uid_t ordinary_uid();

// Runs `body` in a child process as an ordinary user and returns its exit code (-1 when it did not exit).
int as_ordinary_user(const std::function<int()>& body);

// Sends standard output to `path` (created or truncated), for a report written in a child process.
void redirect_output(const std::string& path);

// In a child process: standard input reads `typed`, then ends. Ends the child with status 126 when the system
// refuses the pipe.
void type_on_input(std::string_view typed);

// Two names trading places, atomically and as fast as the system can, from the start until `stop` (or the
// end of the scope).
struct NameSwap {
    NameSwap(const std::string& one, const std::string& other);
    ~NameSwap();
    NameSwap(const NameSwap&) = delete;
    NameSwap& operator=(const NameSwap&) = delete;
    void stop();

    std::atomic<bool> done = false;
    std::thread swapper;
};

// In a child process: replaces it with `command` run under strace (its first word), with the leak check off,
// as it cannot run under a tracer. Ends the child with status 127 when the command cannot be started.
[[noreturn]] void exec_traced(std::vector<std::string> command);

// A private directory with a board directory inside it; removes whatever the test left, mounts included.
struct Workspace {
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    std::string root;
    std::string board;   // root + "/board"
    std::string target;  // board + "/BBS.EXE"
    std::string report;  // root + "/report.txt", where a failing child writes its output

    // Mounts a tmpfs over `board` with `options`; false with `refusal` set when the system will not.
    bool mount_board_tmpfs(const std::string& options, std::string& refusal);
    // Makes the board's mount read-only.
    bool remount_board_read_only(std::string& refusal);
    // Marks a file immutable; the mark is cleared again at the end.
    bool make_immutable(const std::string& path, std::string& refusal);

    std::vector<std::string> mounts;
    std::vector<std::string> immutable;
};

}  // namespace kestrel::files_test
