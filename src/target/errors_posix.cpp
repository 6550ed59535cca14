// errno as the target's errors: one table, and the rule for what it does not name.
#include <cerrno>

#include "target/errors.h"

namespace kestrel::target {

namespace {

constexpr CodeMeaning MEANINGS[] = {
    {ENOENT, Error::not_found},
    {ENOTDIR, Error::path_not_found},  // a part of the board's directory is a file
    {EMFILE, Error::too_many_files},
    {ENFILE, Error::too_many_files},
    {EACCES, Error::access_denied},
    {EPERM, Error::access_denied},
    // Another program holds the file: a running executable, a lease, a lock.
    {ETXTBSY, Error::sharing},
    {EAGAIN, Error::sharing},
    {EWOULDBLOCK, Error::sharing},
    {EROFS, Error::write_protected},
    {ENOSPC, Error::disk_full},
    {EDQUOT, Error::disk_full},
    {EFBIG, Error::disk_full},  // the file may grow no further
    {ENOMEDIUM, Error::drive_not_ready},
    {EMEDIUMTYPE, Error::unknown_media},
    {ENXIO, Error::unknown_unit},
    {ENODEV, Error::unknown_unit},
    {EIO, Error::device_io},
    {ESPIPE, Error::seek_refused},  // a pipe or the like cannot be read at a position
    {EOVERFLOW, Error::seek_refused},
};

// A positioned transfer that the file will not take at the field's offset.
constexpr ErrorTable TABLE = {
    .meanings = MEANINGS, .transfer_refusal = EINVAL, .unnamed_at_seek_refused = false};

}  // namespace

const ErrorTable& error_table() {
    return TABLE;
}

}  // namespace kestrel::target
