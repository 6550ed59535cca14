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

// The system reads * and ? in a path as wildcards (Windows): such a path names no one directory.
bool takes_wildcards();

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

// Which file a name led to: its volume and its number there, where the system tells them (not on DOS).
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t number = 0;
    std::uint64_t number_high = 0;  // Windows numbers a volume's files in 128 bits
    friend bool operator==(const FileId&, const FileId&) = default;
};

// What a name is, looked at without opening it: the open of a device alone can act (a modem line raises
// DTR, a watchdog arms), so nothing but a regular file is ever opened for access.
struct Look {
    Failure failure;  // the look failed, with the system's number that the open would have given
    Kind kind = Kind::missing;
    bool link = false;  // a symbolic link, looked at without following it
    std::optional<FileId> id;
    std::uint64_t names = 1;  // hard links
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    bool group_writes = false;
    bool others_write = false;
};

// Looks at `name`, through a symbolic link only with `follow_links`.
Look look_at(const std::string& name, bool follow_links);

struct Opened {
    Failure failure;
    int weakened_by = 0;  // the system's number for the refusal that made the open settle for a weaker access
    std::optional<FileId> id;
};

// Opens the file at `path` for reading and writing, or for writing only, or for reading only, the strongest
// access the system grants. Never creates a file and never waits. What it opens must be the regular file that
// `looked` saw there (the same file, where the system tells), and no symbolic link unless `follow_links`;
// else it is closed again unread and the open fails as a file not found: the file looked at is gone from
// that name. A `path` last looked at with look_in is opened in the directory kept there.
Opened open(const std::string& path, const Look& looked, bool follow_links);

// The superuser's rule on boards that another account may change: whether the program runs as the
// superuser (an effective user id of 0; never on Windows or DOS); the look at `name` in its `directory`,
// which is taken once (through links, as the sysop gave it) and kept, so that the name is judged, followed
// and opened in the very directory that was judged, however that directory's own name is swapped meanwhile;
// where the link at `name` last looked at so leads (none when it is no link); and the names of accounts
// and groups (the number when the system has no name for it).
bool as_superuser();
struct Place {
    Look directory;
    Look file;  // looked at without following a link
};
Place look_in(const std::string& directory, const std::string& name);
std::optional<std::string> link_target(const std::string& name);
std::string account_name(std::uint32_t account);
std::string group_name(std::uint32_t group);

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
