// The system's side of the target file: what a name stands for, a directory's names, the open with its
// weaker-access retries, the positioned transfers, the file's size, the cut back, the flush and the close.
// One source file per platform realises it; each call hands back a Failure, whose error is none when it
// succeeded. The rules on top of them (a name in another letter case, a write-protected disk's refusal) are
// the target core's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "target/failure.h"

namespace kestrel::target::file {

// What a name stands for, through symbolic links. Silent. `refused`: the system would not let the name be
// looked at (no permission to search a directory on its way, an I/O error), which is not the same as a name
// that is not there.
enum class Kind { regular, directory, missing, refused, other };
Kind kind_of(const std::string& name);

// The system itself takes a name in any letter case (Windows, DOS): no other letter case is looked for.
bool names_ignore_case();

// The entries of `directory` ("" for the current one), each with what it stands for, in no order; `missing`
// when the directory is not there or a part of its path is a file, `refused` when it is there but the system
// would not list it (no permission to read it, an I/O error).
struct Entry {
    std::string name;
    Kind kind = Kind::other;
};
struct Listing {
    bool missing = false;
    bool refused = false;
    std::vector<Entry> entries;
};
Listing names_in(const std::string& directory);

struct Opened {
    Failure failure;
    int weakened_by = 0;  // the system's number for the refusal that made the open settle for a weaker access
    bool no_file_named = false;  // the name is missing or a directory: another letter case may be
};

// Opens the file at `path` for reading and writing, or for writing only, or for reading only, the strongest
// access the system grants. Never creates a file and never waits.
Opened open(const std::string& path);

// One positioned read of up to data.size() bytes; `count` tells how many came before the file ended.
Failure read_at(std::int64_t offset, std::span<char> data, std::size_t& count);

// One positioned write of all of `data`; `written` tells how many bytes went in. Fewer than asked is a full
// disk.
Failure write_at(std::int64_t offset, std::string_view data, std::size_t& written);

// The size of the open file in bytes.
Failure size(std::int64_t& bytes);

// Cuts the open file back to `bytes`.
Failure resize(std::int64_t bytes);

// Puts what was written on the disk before the sysop is told it is saved.
Failure flush();

// Closes the open file; with none open it does nothing.
Failure close();

// For the directory prompt, which completes a typed directory and expands a leading "~" where the system can
// list directories and has home directories; elsewhere (Windows, DOS) it keeps Tab and "~" as typed.
bool lists_directories();

// The names of the directories in `directory` (and of the links to one), without "." and "..", in no order.
// Silent; empty when it cannot be read.
std::vector<std::string> directory_names(const std::string& directory);

// The home directory of `user`, or of the one running the program when `user` is empty; none when unknown.
std::optional<std::string> home_directory(const std::string& user);

}  // namespace kestrel::target::file
