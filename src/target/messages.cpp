// One table from the target's errors to the report's messages, for every platform.
#include "target/messages.h"

namespace kestrel::target {

namespace {

struct Meaning {
    Error error;
    std::string_view message;
};

constexpr std::string_view ACCESS_ERROR = "Path/File access error";

constexpr Meaning MEANINGS[] = {
    {Error::not_found, "File not found"},  // the missing BBS.EXE that is never created
    {Error::path_not_found, "Path not found"},
    {Error::too_many_files, "Too many files"},
    {Error::access_denied, ACCESS_ERROR},
    {Error::sharing, "Permission denied"},
    {Error::write_protected, "Permission denied"},
    {Error::seek_refused, "Bad record number"},
    {Error::disk_full, "Disk full"},
    {Error::drive_not_ready, "Disk not ready"},
    {Error::unknown_media, "Disk-media error"},
    {Error::unknown_unit, "Device unavailable"},
    {Error::write_fault, "Device fault"},
    {Error::device_io, "Device I/O error"},
};

}  // namespace

std::string_view message_for(Error error) {
    for (const Meaning& meaning : MEANINGS) {
        if (meaning.error == error) return meaning.message;
    }
    return ACCESS_ERROR;
}

}  // namespace kestrel::target
