// The target file on DOS through INT 21h: the existence test by find first, the open with its weaker-access
// retries, the positioned transfers, the commit and the close. No device error ever brings up DOS's own
// "Abort, Retry, Fail?": the existence test has a critical-error handler of its own for its length, and the
// rest of the access one that stays in force until the program ends (DOS puts the vector back from the PSP).
#include <cstdint>

#include "dos_runtime/dos.h"
#include "target/directory_end.h"
#include "target/errors.h"
#include "target/file.h"

extern "C" {
extern volatile std::uint8_t kestrel_critical_flag;
extern volatile std::uint16_t kestrel_critical_code;
extern std::uint8_t kestrel_extended_errors;
extern std::uint8_t kestrel_fail_allowed;
void kestrel_existence_handler();
void kestrel_access_handler();
}

namespace kestrel::target {

const char DIRECTORY_END = '\\';

}  // namespace kestrel::target

namespace kestrel::target::file {

namespace {

using dos::ah;
using dos::near;

constexpr std::uint8_t CRITICAL_ERROR = 0x24;
constexpr std::size_t NAME_LIMIT = 64;
// Read-only, hidden, system and archive files match; a directory or a volume label never does.
constexpr std::uint16_t SEARCH_ATTRIBUTES = 0x27;
constexpr std::uint16_t ACCESS_DENIED = 5;
// Read and write, write only, read only: the strongest first. From DOS 3 on with "deny none", so that other
// programs keep their access to the board.
constexpr std::uint8_t ACCESSES[] = {2, 1, 0};
constexpr std::uint8_t DENY_NONE = 0x40;

struct Version {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
};

std::uint16_t handle = 0;
bool is_open = false;
bool access_handler_set = false;
Version version;

Version dos_version() {
    dos::Registers r{.ax = ah(0x30)};
    dos::int21(r);
    return {static_cast<std::uint8_t>(r.ax & 0xFF), static_cast<std::uint8_t>(r.ax >> 8)};
}

bool at_least(std::uint8_t major, std::uint8_t minor) {
    return version.major > major || (version.major == major && version.minor >= minor);
}

// The version decides what the handlers may do; noted before either of them can be called.
void note_version() {
    version = dos_version();
    kestrel_extended_errors = at_least(3, 0);
    kestrel_fail_allowed = at_least(3, 10);
}

// One call of the target access: 0 when it succeeded, else the error, a critical error's whatever the call
// itself returned.
int call(dos::Registers& r) {
    kestrel_critical_flag = 0;
    const bool carry = dos::int21(r);
    if (kestrel_critical_flag != 0) return kestrel_critical_code;
    return carry ? r.ax : 0;
}

// The system's number, for the target core to name.
Failure failure(int code, Step step) {
    return {.error = Error::other, .step = step, .code = code};
}

// The file pointer to `offset` from the start (`how` 0) or from the end (`how` 2); DX:AX the new position.
int move(std::int64_t offset, std::uint8_t how, dos::Registers& r) {
    const auto position = static_cast<std::uint32_t>(offset);
    r = {.ax = ah(0x42, how),
         .bx = handle,
         .cx = static_cast<std::uint16_t>(position >> 16),
         .dx = static_cast<std::uint16_t>(position & 0xFFFF)};
    return call(r);
}

}  // namespace

// Find first matches any letter case, and only files: what it finds is regular, and all else is not.
Kind kind_of(const std::string& name) {
    static char dta[43];
    static char buffer[NAME_LIMIT + 1];
    note_version();
    const dos::Vector saved = dos::get_vector(CRITICAL_ERROR);
    dos::set_vector(CRITICAL_ERROR, dos::vector_to(kestrel_existence_handler));
    kestrel_critical_flag = 0;
    bool found = false;
    dos::Registers r{.ax = ah(0x1A), .dx = near(dta)};
    dos::int21(r);
    if (kestrel_critical_flag == 0 && !name.empty() && name.size() <= NAME_LIMIT) {
        name.copy(buffer, name.size());
        buffer[name.size()] = '\0';
        r = {.ax = ah(0x4E), .cx = SEARCH_ATTRIBUTES, .dx = near(buffer)};
        found = !dos::int21(r) && kestrel_critical_flag == 0;
    }
    dos::set_vector(CRITICAL_ERROR, saved);
    return found ? Kind::regular : Kind::other;
}

bool names_ignore_case() {
    return true;
}

bool takes_wildcards() {
    return false;
}

Listing names_in(const std::string&) {
    return {};
}

// One program runs at a time and no name is a link: what the existence test found as a file is what the
// open takes, so there is nothing to look at first and no file's number to compare.
Look look_at(const std::string&, bool) {
    return {.kind = Kind::regular};
}

Opened open(const std::string& path, const Look&, bool) {
    note_version();
    if (!access_handler_set) {
        dos::set_vector(CRITICAL_ERROR, dos::vector_to(kestrel_access_handler));
        access_handler_set = true;
    }
    const std::uint8_t sharing = at_least(3, 0) ? DENY_NONE : 0;
    Opened opened;
    int error = 0;
    for (const std::uint8_t access : ACCESSES) {
        // 3Dh opens only what is there: a BBS.EXE that vanished after the existence test is reported, not
        // made anew and empty.
        dos::Registers r{.ax = ah(0x3D, access | sharing), .dx = near(path.c_str())};
        error = call(r);
        if (error == 0) {
            handle = r.ax;
            is_open = true;
            return opened;
        }
        if (error != ACCESS_DENIED) break;
    }
    opened.failure = failure(error, Step::open);
    return opened;
}

Failure read_at(std::int64_t offset, std::span<char> data, std::size_t& count) {
    dos::Registers r;
    if (const int error = move(offset, 0, r)) return failure(error, Step::seek);
    r = {
        .ax = ah(0x3F), .bx = handle, .cx = static_cast<std::uint16_t>(data.size()), .dx = near(data.data())};
    if (const int error = call(r)) return failure(error, Step::read);
    count = r.ax;
    return {};
}

Failure write_at(std::int64_t offset, std::string_view data, std::size_t& written) {
    written = 0;
    dos::Registers r;
    if (const int error = move(offset, 0, r)) return failure(error, Step::seek);
    r = {
        .ax = ah(0x40), .bx = handle, .cx = static_cast<std::uint16_t>(data.size()), .dx = near(data.data())};
    if (const int error = call(r)) return failure(error, Step::write);
    written = r.ax;
    if (written < data.size()) return {Error::disk_full, Step::write};
    return {};
}

Failure size(std::int64_t& bytes) {
    dos::Registers r;
    if (const int error = move(0, 2, r)) return failure(error, Step::seek);
    bytes = static_cast<std::int64_t>(static_cast<std::uint32_t>(r.dx) << 16 | r.ax);
    return {};
}

Failure resize(std::int64_t bytes) {
    dos::Registers r;
    if (const int error = move(bytes, 0, r)) return failure(error, Step::seek);
    // A write of no bytes makes the file end at the pointer.
    r = {.ax = ah(0x40), .bx = handle};
    if (const int error = call(r)) return failure(error, Step::write);
    return {};
}

Failure flush() {
    dos::Registers r;
    if (at_least(3, 30)) {
        r = {.ax = ah(0x68), .bx = handle};
        if (const int error = call(r)) return failure(error, Step::flush);
        return {};
    }
    // Before DOS 3.3 there is no commit: closing a duplicate of the handle writes the file's buffers and its
    // directory entry, and the handle itself stays open.
    r = {.ax = ah(0x45), .bx = handle};
    if (const int error = call(r)) return failure(error, Step::flush);
    r = {.ax = ah(0x3E), .bx = r.ax};
    if (const int error = call(r)) return failure(error, Step::flush);
    return {};
}

Failure close() {
    if (!is_open) return {};
    is_open = false;
    dos::Registers r{.ax = ah(0x3E), .bx = handle};
    if (const int error = call(r)) return failure(error, Step::close);
    return {};
}

}  // namespace kestrel::target::file
