// DOS's error codes as the target's errors: one table, and the rule for what it does not name. The codes
// 19 to 31 are the critical errors that the INT 24h handler sees (its DI low byte plus 19), as DOS itself
// numbers them in its extended errors.
#include "target/errors.h"

namespace kestrel::target {

namespace {

constexpr CodeMeaning MEANINGS[] = {
    {2, Error::not_found},
    {3, Error::path_not_found},
    {4, Error::too_many_files},
    {5, Error::access_denied},
    {19, Error::write_protected},
    {20, Error::unknown_unit},
    {21, Error::drive_not_ready},
    {22, Error::device_io},  // unknown command
    {23, Error::device_io},  // data error (CRC)
    {24, Error::device_io},  // bad request structure length
    {25, Error::device_io},  // seek error
    {26, Error::unknown_media},
    {27, Error::device_io},  // sector not found
    {28, Error::device_io},  // printer out of paper
    {29, Error::write_fault},
    {30, Error::device_io},  // read fault
    {31, Error::device_io},  // general failure
    // Another program holds the file, or a region of it, under SHARE.
    {32, Error::sharing},
    {33, Error::sharing},
    {34, Error::unknown_media},  // invalid disk change
    {36, Error::sharing},        // sharing buffer overflow
};

// Any other refusal of the move to the field: the handle will not be positioned there.
constexpr ErrorTable TABLE = {.meanings = MEANINGS, .transfer_refusal = 0, .unnamed_at_seek_refused = true};

}  // namespace

const ErrorTable& error_table() {
    return TABLE;
}

}  // namespace kestrel::target
