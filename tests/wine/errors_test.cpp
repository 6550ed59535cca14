// Windows' error codes as the target's errors.
#include <gtest/gtest.h>
#include <windows.h>

#include "target/errors.h"
#include "target/file_rules.h"

namespace kestrel::target {
namespace {

// A Windows code together with the file step that failed; the code alone doesn't settle the error.
struct ErrorCase {
    DWORD code;
    Step step;
    Error error;
};

TEST(ErrorFor, NamesWhatWentWrongInTheWordsOfADosBoard) {
    // ERROR_INVALID_PARAMETER shows why the step counts: on a read or a write it is seek_refused,
    // on an open it is other. Many hardware codes fold into device_io, such as ERROR_CRC and
    // ERROR_SEEK, but ERROR_WRITE_FAULT keeps an error of its own. The last two rows expect other,
    // for codes with no closer name here.
    const ErrorCase cases[] = {
        {ERROR_FILE_NOT_FOUND, Step::open, Error::not_found},
        {ERROR_PATH_NOT_FOUND, Step::open, Error::path_not_found},
        {ERROR_TOO_MANY_OPEN_FILES, Step::open, Error::too_many_files},
        {ERROR_ACCESS_DENIED, Step::open, Error::access_denied},
        {ERROR_ACCESS_DENIED, Step::write, Error::access_denied},
        {ERROR_SHARING_VIOLATION, Step::open, Error::sharing},
        {ERROR_LOCK_VIOLATION, Step::read, Error::sharing},
        {ERROR_WRITE_PROTECT, Step::write, Error::write_protected},
        {ERROR_BAD_UNIT, Step::open, Error::unknown_unit},
        {ERROR_NOT_READY, Step::open, Error::drive_not_ready},
        {ERROR_NOT_DOS_DISK, Step::read, Error::unknown_media},
        {ERROR_BAD_COMMAND, Step::read, Error::device_io},
        {ERROR_BAD_LENGTH, Step::write, Error::device_io},
        {ERROR_CRC, Step::read, Error::device_io},
        {ERROR_SEEK, Step::read, Error::device_io},
        {ERROR_SECTOR_NOT_FOUND, Step::read, Error::device_io},
        {ERROR_OUT_OF_PAPER, Step::write, Error::device_io},
        {ERROR_READ_FAULT, Step::read, Error::device_io},
        {ERROR_GEN_FAILURE, Step::flush, Error::device_io},
        {ERROR_WRITE_FAULT, Step::write, Error::write_fault},
        {ERROR_DISK_FULL, Step::write, Error::disk_full},
        {ERROR_HANDLE_DISK_FULL, Step::flush, Error::disk_full},
        {ERROR_NEGATIVE_SEEK, Step::seek, Error::seek_refused},
        {ERROR_INVALID_PARAMETER, Step::read, Error::seek_refused},
        {ERROR_INVALID_PARAMETER, Step::write, Error::seek_refused},
        {ERROR_INVALID_PARAMETER, Step::open, Error::other},
        {ERROR_INVALID_HANDLE, Step::close, Error::other},
        {ERROR_NETNAME_DELETED, Step::read, Error::other},
    };
    // Runs each row through the table from error_table(). The code is cast from DWORD because
    // error_for is handed an int, and the failure message prints its number, since the constant's
    // name is gone by then.
    for (const ErrorCase& c : cases)
        EXPECT_EQ(error_for(error_table(), static_cast<int>(c.code), c.step), c.error) << "error " << c.code;
}

}  // namespace
}  // namespace kestrel::target
