// BBS.EXE, the one file the program touches: the silent existence test, the saver-line field read and written
// in place, and the report that ends the run when a file operation fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "target/directory_end.h"
#include "target/failure.h"

namespace kestrel::target {

constexpr std::int64_t SAVER_LINE_OFFSET = 112693;  // bytes from the start of BBS.EXE, counted from 0
constexpr std::size_t SAVER_LINE_WIDTH = 27;

constexpr short TRUE_VALUE = -1;
constexpr short FALSE_VALUE = 0;

// -1 when a regular file of that name exists (also through a symbolic link, and whatever the letter case of
// its last component), 0 otherwise. Never fails and shows nothing.
short file_exists(const std::string& name);

// The name of BBS.EXE in a directory: the directory as given, ending in one DIRECTORY_END (an empty one
// becomes DIRECTORY_END alone, the root), then BOARD_FILE; and file_exists of that name.
constexpr std::string_view BOARD_FILE = "BBS.EXE";
struct Board {
    std::string path;
    short found = FALSE_VALUE;
};
Board look_for_board(const std::string& directory);

// For --show and --set, which tell a missing board from one that cannot be reached: the last file_exists
// found no file because the system refused to look (a permission, an I/O error), not because the name or a
// directory on its way is not there.
bool board_unreachable();

// Fills `line` (as many bytes as it holds) from the field; bytes that the file lacks become zero bytes. The
// file stays open until close_target_file. Returns how many of them the file held.
std::size_t read_saver_line(const std::string& path, std::string& line);

// Writes every byte of `line` at the field and flushes it to the disk. The file stays open until
// close_target_file. A write that stops short (a full disk) first puts back what the read found in the
// field and cuts a file that it made longer back to its size, so that no line is ever left half written.
void write_saver_line(const std::string& path, const std::string& line);

void close_target_file();

// The directory prompt's help where the system has it (POSIX): whether Tab completes a directory name and a
// leading "~" names a home directory; the directories in `directory`; the home directory of `user` (of the
// one running the program when empty). Silent: a directory that cannot be read has no names.
bool completes_directories();
std::vector<std::string> directories_in(const std::string& directory);
std::optional<std::string> home_directory(const std::string& user);

// The file operation of the run that failed.
enum class Operation { reading, writing, closing };

// The end of the run after a failed file operation: the report on standard output, naming the error and
// where it happened ("SSSS:OOOO": the operation, then the step within it), the key wait when the console is
// interactive, exit status 255.
[[noreturn]] void fatal_error_report(Failure failure, Operation operation);

}  // namespace kestrel::target
