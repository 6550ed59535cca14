// The system's error codes as the report's messages: one table, and "Path/File access error" for whatever it
// does not name.
#include "target/errors.h"

#include <cerrno>

namespace kestrel::target::errors {

namespace {

struct Meaning {
    int error;
    std::string_view message;
};

constexpr Meaning MEANINGS[] = {
    {ENOENT, FILE_NOT_FOUND},
    {ENOTDIR, PATH_NOT_FOUND},  // a part of the board's directory is a file
    {EMFILE, TOO_MANY_FILES},
    {ENFILE, TOO_MANY_FILES},
    // Another program holds the file: a running executable, a lease, a lock.
    {ETXTBSY, PERMISSION_DENIED},
    {EAGAIN, PERMISSION_DENIED},
    {EWOULDBLOCK, PERMISSION_DENIED},
    {EROFS, PERMISSION_DENIED},  // a write-protected disk
    {ENOSPC, DISK_FULL},
    {EDQUOT, DISK_FULL},
    {EFBIG, DISK_FULL},  // the file may grow no further
    {ENOMEDIUM, DISK_NOT_READY},
    {EMEDIUMTYPE, DISK_MEDIA_ERROR},
    {ENXIO, DEVICE_UNAVAILABLE},
    {ENODEV, DEVICE_UNAVAILABLE},
    {EIO, DEVICE_IO_ERROR},
    {ESPIPE, BAD_RECORD_NUMBER},  // a pipe or the like cannot be read at a position
    {EOVERFLOW, BAD_RECORD_NUMBER},
};

}  // namespace

std::string_view message_for(int error, Step step) {
    // A positioned transfer that the file will not take at the field's offset.
    if (step == Step::transfer && error == EINVAL) return BAD_RECORD_NUMBER;
    for (const Meaning& meaning : MEANINGS) {
        if (meaning.error == error) return meaning.message;
    }
    return ACCESS_ERROR;
}

}  // namespace kestrel::target::errors
