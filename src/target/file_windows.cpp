// The target file on Windows. The DOS rules hold natively here: "\" ends a directory, a drive letter alone
// names the root of that drive, names ignore letter case, and a file is told from a directory by its
// attributes. Paths come in as UTF-8 and go to the system as UTF-16.
//
// No system dialog ever asks the sysop to abort, retry or fail: a drive with no disk, or any other device
// error, comes back to the program as an error code, during the existence test and at every other access.
#include <windows.h>

#include <cstring>
#include <optional>

#include "target/directory_end.h"
#include "target/errors.h"
#include "target/file.h"

namespace kestrel::target {

const char DIRECTORY_END = '\\';

}  // namespace kestrel::target

namespace kestrel::target::file {

namespace {

constexpr UINT NO_ERROR_DIALOGS = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
// Other programs may read, write or even remove BBS.EXE while it is open; nothing is locked.
constexpr DWORD SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD ACCESSES[] = {GENERIC_READ | GENERIC_WRITE, GENERIC_WRITE, GENERIC_READ};  // strongest first

HANDLE open_handle = INVALID_HANDLE_VALUE;

std::optional<std::wstring> wide(const std::string& utf8) {
    if (utf8.find('\0') != std::string::npos) return std::nullopt;
    if (utf8.empty()) return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring converted(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, converted.data(), length);
    return converted;
}

// The system's number, for the target core to name.
Failure failure(DWORD error, Step step) {
    return {.error = Error::other, .step = step, .code = static_cast<int>(error)};
}

OVERLAPPED at(std::int64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return position;
}

// The open file's identity for the comparison of the write's open with the read's, where the file system
// tells it; a pipe or a device named in BBS.EXE's place is closed again unread.
Opened identified(Opened opened) {
    if (GetFileType(open_handle) != FILE_TYPE_DISK) {
        close();
        opened.failure = {.error = Error::not_found, .step = Step::open};
        return opened;
    }
    FILE_ID_INFO info{};
    if (GetFileInformationByHandleEx(open_handle, FileIdInfo, &info, sizeof info)) {
        FileId id{info.VolumeSerialNumber, 0, 0};
        std::memcpy(&id.number, info.FileId.Identifier, sizeof id.number);
        std::memcpy(&id.number_high, info.FileId.Identifier + sizeof id.number, sizeof id.number_high);
        opened.id = id;
    }
    return opened;
}

}  // namespace

Kind kind_of(const std::string& name) {
    const Look look = look_at(name, true);
    if (!failed(look.failure)) return look.kind;
    const int error = look.failure.code;
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return missing ? Kind::missing : Kind::refused;
}

bool names_ignore_case() {
    return true;
}

bool takes_wildcards() {
    return true;
}

Listing names_in(const std::string&) {
    return {};
}

Look look_at(const std::string& name, bool) {
    Look look;
    const UINT previous = SetErrorMode(NO_ERROR_DIALOGS);
    const std::optional<std::wstring> path = wide(name);
    const bool named = path && !path->empty();
    const DWORD attributes = named ? GetFileAttributesW(path->c_str()) : INVALID_FILE_ATTRIBUTES;
    const DWORD error = named ? GetLastError() : ERROR_FILE_NOT_FOUND;
    SetErrorMode(previous);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        look.failure = failure(error, Step::open);
        return look;
    }
    look.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::directory
                : (attributes & FILE_ATTRIBUTE_DEVICE) != 0  ? Kind::other
                                                             : Kind::regular;
    return look;
}

Opened open(const std::string& path, const Look&, bool) {
    SetErrorMode(NO_ERROR_DIALOGS);
    Opened opened;
    const std::optional<std::wstring> name = wide(path);
    if (!name || name->empty()) {
        opened.failure = {.error = Error::not_found, .step = Step::open};
        return opened;
    }
    DWORD refusal = ERROR_SUCCESS;
    for (const DWORD access : ACCESSES) {
        // OPEN_EXISTING: a BBS.EXE that vanished after the existence test is reported, not made anew and
        // empty.
        open_handle = CreateFileW(name->c_str(), access, SHARING, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (open_handle != INVALID_HANDLE_VALUE) {
            opened.weakened_by = static_cast<int>(refusal);
            return identified(opened);
        }
        refusal = GetLastError();
        // A program that holds the file shared for reading only still lets it be read.
        if (refusal != ERROR_ACCESS_DENIED && refusal != ERROR_WRITE_PROTECT &&
            refusal != ERROR_SHARING_VIOLATION)
            break;
    }
    opened.failure = failure(refusal, Step::open);
    return opened;
}

Failure read_at(std::int64_t offset, std::span<char> data, std::size_t& count) {
    OVERLAPPED position = at(offset);
    DWORD got = 0;
    if (!ReadFile(open_handle, data.data(), static_cast<DWORD>(data.size()), &got, &position)) {
        const DWORD error = GetLastError();
        // Reading at or past the file's end gives nothing, which is no error.
        if (error != ERROR_HANDLE_EOF) return failure(error, Step::read);
        got = 0;
    }
    count = got;
    return {};
}

Failure write_at(std::int64_t offset, std::string_view data, std::size_t& written) {
    OVERLAPPED position = at(offset);
    DWORD put = 0;
    const bool done = WriteFile(open_handle, data.data(), static_cast<DWORD>(data.size()), &put, &position);
    written = done ? put : 0;
    if (!done) return failure(GetLastError(), Step::write);
    if (written < data.size()) return {Error::disk_full, Step::write};
    return {};
}

Failure size(std::int64_t& bytes) {
    LARGE_INTEGER end{};
    if (!GetFileSizeEx(open_handle, &end)) return failure(GetLastError(), Step::seek);
    bytes = end.QuadPart;
    return {};
}

Failure resize(std::int64_t bytes) {
    LARGE_INTEGER end{};
    end.QuadPart = bytes;
    if (!SetFilePointerEx(open_handle, end, nullptr, FILE_BEGIN)) return failure(GetLastError(), Step::seek);
    if (!SetEndOfFile(open_handle)) return failure(GetLastError(), Step::write);
    return {};
}

Failure flush() {
    if (!FlushFileBuffers(open_handle)) return failure(GetLastError(), Step::flush);
    return {};
}

Failure close() {
    if (open_handle == INVALID_HANDLE_VALUE) return {};
    const HANDLE closing = open_handle;
    open_handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(closing)) return failure(GetLastError(), Step::close);
    return {};
}

}  // namespace kestrel::target::file
