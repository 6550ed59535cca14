// Windows' error codes as the report's messages: one table, and "Path/File access error" for whatever it
// does not name. Codes 19 to 31 are the DOS critical errors, numbered as DOS numbered them plus 19.
#include <windows.h>

#include "target/errors.h"

namespace kestrel::target::errors {

namespace {

struct Meaning {
    DWORD error;
    std::string_view message;
};

constexpr Meaning MEANINGS[] = {
    {ERROR_FILE_NOT_FOUND, FILE_NOT_FOUND},
    {ERROR_PATH_NOT_FOUND, PATH_NOT_FOUND},
    {ERROR_TOO_MANY_OPEN_FILES, TOO_MANY_FILES},
    // Another program holds the file, or a region of it.
    {ERROR_SHARING_VIOLATION, PERMISSION_DENIED},
    {ERROR_LOCK_VIOLATION, PERMISSION_DENIED},
    {ERROR_WRITE_PROTECT, PERMISSION_DENIED},
    {ERROR_BAD_UNIT, DEVICE_UNAVAILABLE},
    {ERROR_NOT_READY, DISK_NOT_READY},
    {ERROR_BAD_COMMAND, DEVICE_IO_ERROR},
    {ERROR_CRC, DEVICE_IO_ERROR},
    {ERROR_BAD_LENGTH, DEVICE_IO_ERROR},
    {ERROR_SEEK, DEVICE_IO_ERROR},
    {ERROR_NOT_DOS_DISK, DISK_MEDIA_ERROR},  // a medium of a type the drive does not know
    {ERROR_SECTOR_NOT_FOUND, DEVICE_IO_ERROR},
    {ERROR_OUT_OF_PAPER, DEVICE_IO_ERROR},
    {ERROR_WRITE_FAULT, DEVICE_FAULT},
    {ERROR_READ_FAULT, DEVICE_IO_ERROR},
    {ERROR_GEN_FAILURE, DEVICE_IO_ERROR},
    {ERROR_DISK_FULL, DISK_FULL},
    {ERROR_HANDLE_DISK_FULL, DISK_FULL},
    {ERROR_NEGATIVE_SEEK, BAD_RECORD_NUMBER},
};

}  // namespace

std::string_view message_for(int error, Step step) {
    // A positioned transfer that the file will not take at the field's offset.
    if (step == Step::transfer && error == ERROR_INVALID_PARAMETER) return BAD_RECORD_NUMBER;
    for (const Meaning& meaning : MEANINGS) {
        if (meaning.error == static_cast<DWORD>(error)) return meaning.message;
    }
    return ACCESS_ERROR;
}

}  // namespace kestrel::target::errors
