// Windows' error codes as the target's errors: one table, and the rule for what it does not name. Codes
// 19 to 31 are the DOS critical errors, numbered as DOS numbered them plus 19.
#include <windows.h>

#include "target/errors.h"

namespace kestrel::target {

namespace {

constexpr CodeMeaning MEANINGS[] = {
    {ERROR_FILE_NOT_FOUND, Error::not_found},
    {ERROR_PATH_NOT_FOUND, Error::path_not_found},
    {ERROR_TOO_MANY_OPEN_FILES, Error::too_many_files},
    {ERROR_ACCESS_DENIED, Error::access_denied},
    // Another program holds the file, or a region of it.
    {ERROR_SHARING_VIOLATION, Error::sharing},
    {ERROR_LOCK_VIOLATION, Error::sharing},
    {ERROR_WRITE_PROTECT, Error::write_protected},
    {ERROR_BAD_UNIT, Error::unknown_unit},
    {ERROR_NOT_READY, Error::drive_not_ready},
    {ERROR_BAD_COMMAND, Error::device_io},
    {ERROR_CRC, Error::device_io},
    {ERROR_BAD_LENGTH, Error::device_io},
    {ERROR_SEEK, Error::device_io},
    {ERROR_NOT_DOS_DISK, Error::unknown_media},  // a medium of a type the drive does not know
    {ERROR_SECTOR_NOT_FOUND, Error::device_io},
    {ERROR_OUT_OF_PAPER, Error::device_io},
    {ERROR_WRITE_FAULT, Error::write_fault},
    {ERROR_READ_FAULT, Error::device_io},
    {ERROR_GEN_FAILURE, Error::device_io},
    {ERROR_DISK_FULL, Error::disk_full},
    {ERROR_HANDLE_DISK_FULL, Error::disk_full},
    {ERROR_NEGATIVE_SEEK, Error::seek_refused},
};

// A positioned transfer that the file will not take at the field's offset.
constexpr ErrorTable TABLE = {
    .meanings = MEANINGS, .transfer_refusal = ERROR_INVALID_PARAMETER, .unnamed_at_seek_refused = false};

}  // namespace

const ErrorTable& error_table() {
    return TABLE;
}

}  // namespace kestrel::target
