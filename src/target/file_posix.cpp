// The target file on a POSIX system, where names keep their letter case: a board copied from a DOS disk may
// hold bbs.exe rather than BBS.EXE, so the directory's names are handed over for the target core to look
// for it. The open never blocks (a FIFO swapped in for BBS.EXE must not hang the run) and never creates the
// file.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "target/directory_end.h"
#include "target/errors.h"
#include "target/file.h"

namespace kestrel::target {

const char DIRECTORY_END = '/';

}  // namespace kestrel::target

namespace kestrel::target::file {

namespace {

// No O_CREAT: a BBS.EXE that vanished after the existence test is reported, not made anew and empty.
constexpr int OPEN_FLAGS = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr int ACCESSES[] = {O_RDWR, O_WRONLY, O_RDONLY};  // strongest first

int open_fd = -1;
bool writable = false;  // whether the open file's mode lets it be written
// The directory that the superuser's last look_in took, and the name looked at in it.
int place_fd = -1;
std::string place_path;

int open_strongest(const std::string& path, int no_follow, int& weakened_by);

FileId id_of(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), 0};
}

// The system's number, for the target core to name.
Failure failure(int error, Step step) {
    return {.error = Error::other, .step = step, .code = error};
}

// The last component of `path`, as looked at in its kept directory.
std::string last_component(const std::string& path) {
    const std::size_t end = path.rfind(DIRECTORY_END);
    return end == std::string::npos ? path : path.substr(end + 1);
}

void drop_place() {
    if (place_fd >= 0) ::close(place_fd);
    place_fd = -1;
    place_path.clear();
}

// Whether `descriptor` is the regular file that `looked` saw, with its `status`; else `opened` fails as a
// file not found: the file looked at is gone from that name.
bool same_regular_file(int descriptor, const Look& looked, struct stat& status, Opened& opened) {
    if (fstat(descriptor, &status) != 0) {
        opened.failure = failure(errno, Step::open);
        return false;
    }
    opened.id = id_of(status);
    if (S_ISREG(status.st_mode) && opened.id == looked.id) return true;
    opened.failure = {.error = Error::not_found, .step = Step::open};
    return false;
}

// What `status` tells of a file, into `look`.
void fill_look(const struct stat& status, Look& look) {
    look.kind = S_ISREG(status.st_mode)   ? Kind::regular
                : S_ISDIR(status.st_mode) ? Kind::directory
                                          : Kind::other;
    look.link = S_ISLNK(status.st_mode);
    look.id = id_of(status);
    look.names = status.st_nlink;
    look.owner = status.st_uid;
    look.group = status.st_gid;
    look.group_writes = (status.st_mode & S_IWGRP) != 0;
    look.others_write = (status.st_mode & S_IWOTH) != 0;
}

}  // namespace

Kind kind_of(const std::string& name) {
    if (name.empty() || name.size() >= PATH_MAX || name.find('\0') != std::string::npos) return Kind::other;
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) {
        if (errno == ENOENT) return Kind::missing;
        return errno == ENOTDIR ? Kind::other : Kind::refused;
    }
    if (S_ISREG(status.st_mode)) return Kind::regular;
    return S_ISDIR(status.st_mode) ? Kind::directory : Kind::other;
}

bool names_ignore_case() {
    return false;
}

bool takes_wildcards() {
    return false;
}

Listing names_in(const std::string& directory) {
    Listing listing;
    DIR* entries = opendir(directory.empty() ? "." : directory.c_str());
    if (entries == nullptr) {
        listing.missing = errno == ENOENT || errno == ENOTDIR;
        listing.refused = !listing.missing;
        return listing;
    }
    while (const dirent* entry = readdir(entries)) {
        Kind kind = entry->d_type == DT_REG   ? Kind::regular
                    : entry->d_type == DT_DIR ? Kind::directory
                                              : Kind::other;
        // A link counts as what it leads to; some file systems do not tell the type in the entry.
        struct stat status {};
        if ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
            fstatat(dirfd(entries), entry->d_name, &status, 0) == 0)
            kind = S_ISREG(status.st_mode)   ? Kind::regular
                   : S_ISDIR(status.st_mode) ? Kind::directory
                                             : Kind::other;
        listing.entries.push_back({entry->d_name, kind});
    }
    closedir(entries);
    return listing;
}

Look look_at(const std::string& name, bool follow_links) {
    Look look;
    struct stat status {};
    if (name.find('\0') != std::string::npos) {
        look.failure = {.error = Error::not_found, .step = Step::open};
        return look;
    }
    // A look by name opens nothing; the open that follows compares what it took with it.
    if (fstatat(AT_FDCWD, name.c_str(), &status, follow_links ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        look.failure = failure(errno, Step::open);
        return look;
    }
    fill_look(status, look);
    return look;
}

Place look_in(const std::string& directory, const std::string& name) {
    Place place;
    drop_place();
    if (directory.find('\0') != std::string::npos || name.find('\0') != std::string::npos) {
        place.directory.failure = place.file.failure = {.error = Error::not_found, .step = Step::open};
        return place;
    }
    struct stat status {};
    place_fd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (place_fd < 0 || fstat(place_fd, &status) != 0) {
        place.directory.failure = place.file.failure = failure(errno, Step::open);
        drop_place();
        return place;
    }
    fill_look(status, place.directory);
    place_path = name;
    if (fstatat(place_fd, last_component(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        place.file.failure = failure(errno, Step::open);
        return place;
    }
    fill_look(status, place.file);
    return place;
}

Opened open(const std::string& path, const Look& looked, bool follow_links) {
    Opened opened;
    // The name is taken once, by a descriptor that opens nothing (O_PATH), and the open for access goes
    // through that descriptor: what is swapped in at the name afterwards, a device or a FIFO, is never
    // opened. Without /proc the name is opened again, and what that took is compared in turn.
    const int no_follow = follow_links ? 0 : O_NOFOLLOW;
    const int held = place_fd >= 0 && path == place_path
                         ? ::openat(place_fd, last_component(path).c_str(), O_PATH | O_CLOEXEC | no_follow)
                         : ::open(path.c_str(), O_PATH | O_CLOEXEC | no_follow);
    drop_place();
    if (held < 0) {
        opened.failure = failure(errno, Step::open);
        return opened;
    }
    struct stat status {};
    if (!same_regular_file(held, looked, status, opened)) {
        ::close(held);
        return opened;
    }
    int weakened_by = 0;
    int error = open_strongest("/proc/self/fd/" + std::to_string(held), 0, weakened_by);
    const bool by_name = error == ENOENT;
    if (by_name) error = open_strongest(path, no_follow, weakened_by);
    ::close(held);
    if (error != 0) {
        opened.failure = failure(error, Step::open);
        return opened;
    }
    if (by_name && !same_regular_file(open_fd, looked, status, opened)) {
        close();
        return opened;
    }
    // A file with no write bit for anyone is read-only for everyone, the superuser included, as a DOS file
    // with its read-only mark is.
    writable = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    // The mark refuses the write before the read-only disk does, as a DOS file with its read-only mark is
    // refused on a write-protected disk too: the mark is what the report names.
    if (weakened_by == EROFS && !writable) weakened_by = EACCES;
    opened.weakened_by = weakened_by;
    return opened;
}

Failure read_at(std::int64_t offset, std::span<char> data, std::size_t& count) {
    const ssize_t got = ::pread(open_fd, data.data(), data.size(), offset);
    if (got < 0) return failure(errno, Step::read);
    count = static_cast<std::size_t>(got);
    return {};
}

Failure write_at(std::int64_t offset, std::string_view data, std::size_t& written) {
    written = 0;
    if (!writable) return {Error::access_denied, Step::write};
    const ssize_t put = ::pwrite(open_fd, data.data(), data.size(), offset);
    if (put < 0) return failure(errno, Step::write);
    written = static_cast<std::size_t>(put);
    if (written < data.size()) return {Error::disk_full, Step::write};
    return {};
}

// Found as DOS finds it, by moving to the end; the transfers give their own positions, so the move is
// harmless.
Failure size(std::int64_t& bytes) {
    const off_t end = lseek(open_fd, 0, SEEK_END);
    if (end < 0) return failure(errno, Step::seek);
    bytes = end;
    return {};
}

Failure resize(std::int64_t bytes) {
    if (ftruncate(open_fd, bytes) != 0) return failure(errno, Step::write);
    return {};
}

Failure flush() {
    if (fdatasync(open_fd) != 0) return failure(errno, Step::flush);
    return {};
}

Failure close() {
    drop_place();
    if (open_fd < 0) return {};
    const int closing = open_fd;
    open_fd = -1;
    if (::close(closing) != 0) return failure(errno, Step::close);
    return {};
}

namespace {

// Opens with the strongest access granted; 0, or the error that ended the tries. `weakened_by`: the refusal
// that made it settle for less; a program that runs from the file (ETXTBSY) still lets it be read.
int open_strongest(const std::string& path, int no_follow, int& weakened_by) {
    int refusal = 0;
    for (const int access : ACCESSES) {
        open_fd = ::open(path.c_str(), access | OPEN_FLAGS | no_follow);
        if (open_fd >= 0) {
            weakened_by = refusal;
            return 0;
        }
        refusal = errno;
        if (refusal != EACCES && refusal != EPERM && refusal != EROFS && refusal != ETXTBSY) return refusal;
    }
    return refusal;
}

}  // namespace

}  // namespace kestrel::target::file

namespace kestrel::target::file {

bool lists_directories() {
    return true;
}

std::vector<std::string> directory_names(const std::string& directory) {
    std::vector<std::string> names;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // stat, not the entry's own type: a link to a directory counts, as a shell completes it.
        struct stat status {};
        if (fstatat(dirfd(listing), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode))
            names.push_back(name);
    }
    closedir(listing);
    return names;
}

bool as_superuser() {
    return geteuid() == 0;
}

std::optional<std::string> link_target(const std::string& name) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length =
        place_fd >= 0 && name == place_path
            ? readlinkat(place_fd, last_component(name).c_str(), target.data(), target.size())
            : readlink(name.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return target;
}

std::string account_name(std::uint32_t account) {
    const passwd* entry = getpwuid(account);
    return entry != nullptr && entry->pw_name != nullptr ? entry->pw_name : std::to_string(account);
}

std::string group_name(std::uint32_t group) {
    const ::group* entry = getgrgid(group);
    return entry != nullptr && entry->gr_name != nullptr ? entry->gr_name : std::to_string(group);
}

// The home directory as a shell takes "~": HOME, else the password database. HOME is the only variable of the
// environment that the file calls read; the console reads TERM and the locale's variables.
std::optional<std::string> home_directory(const std::string& user) {
    if (user.empty()) {
        const char* home = std::getenv("HOME");
        if (home != nullptr && home[0] != '\0') return std::string(home);
    }
    const passwd* entry = user.empty() ? getpwuid(getuid()) : getpwnam(user.c_str());
    if (entry == nullptr || entry->pw_dir == nullptr) return std::nullopt;
    return std::string(entry->pw_dir);
}

}  // namespace kestrel::target::file
