// The target file on a POSIX system. A board copied from a DOS disk may hold bbs.exe rather than BBS.EXE, so
// the exact name is tried first and then the directory is searched ignoring letter case. The open never
// blocks (a FIFO swapped in for BBS.EXE must not hang the run) and never creates the file.
#include <dirent.h>
#include <fcntl.h>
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
// The refusal that made the open settle for a weaker access: EROFS means a write-protected disk, so a later
// write is reported as one.
int weakened_by = 0;
// Whether the open file may be written, settled by the first write of each open: a file with no write bit for
// anyone is read-only for everyone, the superuser included, as a DOS file with its read-only mark is.
enum class Writable { unknown, yes, no };
Writable writable = Writable::unknown;

enum class Search { found, no_match, no_directory };

Search find_other_case(const std::string& path, std::string& found);
int open_strongest(const std::string& path);
int transfer_error(int error);

Failure failure(int error, Step step) {
    return {error_for(error, step), step};
}

}  // namespace

bool regular_file_exists(const std::string& name) {
    if (name.empty() || name.size() >= PATH_MAX || name.find('\0') != std::string::npos) return false;
    struct stat status {};
    if (stat(name.c_str(), &status) == 0) {
        if (S_ISREG(status.st_mode)) return true;
        // A directory named BBS.EXE does not hide a bbs.exe beside it; a device, FIFO or socket does, as it
        // is what the open would take.
        if (!S_ISDIR(status.st_mode)) return false;
    } else if (errno != ENOENT) {
        return false;
    }
    std::string found;
    return find_other_case(name, found) == Search::found;
}

Failure open(const std::string& path) {
    if (path.find('\0') != std::string::npos) return {Error::not_found, Step::open};
    int error = open_strongest(path);
    if (error == ENOENT || error == EISDIR) {
        std::string found;
        switch (find_other_case(path, found)) {
            case Search::found:
                error = open_strongest(found);
                break;
            case Search::no_directory:
                error = ENOTDIR;
                break;
            case Search::no_match:
                break;
        }
    }
    return error == 0 ? Failure{} : failure(error, Step::open);
}

Failure read_at(std::int64_t offset, std::span<char> data, std::size_t& count) {
    const ssize_t got = ::pread(open_fd, data.data(), data.size(), offset);
    if (got < 0) return failure(transfer_error(errno), Step::read);
    count = static_cast<std::size_t>(got);
    return {};
}

Failure write_at(std::int64_t offset, std::string_view data, std::size_t& written) {
    written = 0;
    if (writable == Writable::unknown) {
        struct stat status {};
        if (fstat(open_fd, &status) != 0) return failure(errno, Step::write);
        writable = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 ? Writable::yes : Writable::no;
    }
    if (writable == Writable::no) return {Error::access_denied, Step::write};
    const ssize_t put = ::pwrite(open_fd, data.data(), data.size(), offset);
    if (put < 0) return failure(transfer_error(errno), Step::write);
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
    if (ftruncate(open_fd, bytes) != 0) return failure(transfer_error(errno), Step::write);
    return {};
}

Failure flush() {
    if (fdatasync(open_fd) != 0) return failure(errno, Step::flush);
    return {};
}

Failure close() {
    if (open_fd < 0) return {};
    const int closing = open_fd;
    open_fd = -1;
    if (::close(closing) != 0) return failure(errno, Step::close);
    return {};
}

namespace {

bool same_but_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The regular file of the path's directory whose name differs from the path's last component only in
// letter case. Of several, the first in byte order, so that every run picks the same one.
Search find_other_case(const std::string& path, std::string& found) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(directory.size());
    DIR* entries = opendir(directory.empty() ? "." : directory.c_str());
    if (entries == nullptr)
        return errno == ENOENT || errno == ENOTDIR ? Search::no_directory : Search::no_match;
    std::string best;
    while (const dirent* entry = readdir(entries)) {
        const std::string_view candidate = entry->d_name;
        if (candidate == name || !same_but_case(candidate, name)) continue;
        if (!best.empty() && candidate >= best) continue;
        struct stat status {};
        if (fstatat(dirfd(entries), entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode))
            best = candidate;
    }
    closedir(entries);
    if (best.empty()) return Search::no_match;
    found = directory + best;
    return Search::found;
}

// Opens with the strongest access granted; 0, or the error that ended the tries.
int open_strongest(const std::string& path) {
    int refusal = 0;
    for (const int access : ACCESSES) {
        open_fd = ::open(path.c_str(), access | OPEN_FLAGS);
        if (open_fd >= 0) {
            weakened_by = refusal;
            writable = Writable::unknown;
            return 0;
        }
        refusal = errno;
        if (refusal != EACCES && refusal != EPERM && refusal != EROFS) return refusal;
    }
    return refusal;
}

// A transfer refused because the open had to settle for reading only on a write-protected disk is the disk's
// refusal.
int transfer_error(int error) {
    return error == EBADF && weakened_by == EROFS ? EROFS : error;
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

// The one place the program reads its environment: HOME, as a shell takes "~", else the password database.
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
