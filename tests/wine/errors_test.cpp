// Windows' error codes as the report's messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <string_view>

#include "target/errors.h"

namespace kestrel::target::errors {
namespace {

struct ErrorCase {
    DWORD error;
    Step step;
    std::string_view message;
};

TEST(MessageFor, NamesWhatWentWrongInTheWordsOfADosBoard) {
    const ErrorCase cases[] = {
        {ERROR_FILE_NOT_FOUND, Step::open, FILE_NOT_FOUND},
        {ERROR_PATH_NOT_FOUND, Step::open, PATH_NOT_FOUND},
        {ERROR_TOO_MANY_OPEN_FILES, Step::open, TOO_MANY_FILES},
        {ERROR_ACCESS_DENIED, Step::open, ACCESS_ERROR},
        {ERROR_ACCESS_DENIED, Step::transfer, ACCESS_ERROR},
        {ERROR_SHARING_VIOLATION, Step::open, PERMISSION_DENIED},
        {ERROR_LOCK_VIOLATION, Step::transfer, PERMISSION_DENIED},
        {ERROR_WRITE_PROTECT, Step::transfer, PERMISSION_DENIED},
        {ERROR_BAD_UNIT, Step::open, DEVICE_UNAVAILABLE},
        {ERROR_NOT_READY, Step::open, DISK_NOT_READY},
        {ERROR_NOT_DOS_DISK, Step::transfer, DISK_MEDIA_ERROR},
        {ERROR_CRC, Step::transfer, DEVICE_IO_ERROR},
        {ERROR_SEEK, Step::transfer, DEVICE_IO_ERROR},
        {ERROR_SECTOR_NOT_FOUND, Step::transfer, DEVICE_IO_ERROR},
        {ERROR_READ_FAULT, Step::transfer, DEVICE_IO_ERROR},
        {ERROR_GEN_FAILURE, Step::flush, DEVICE_IO_ERROR},
        {ERROR_WRITE_FAULT, Step::transfer, DEVICE_FAULT},
        {ERROR_DISK_FULL, Step::transfer, DISK_FULL},
        {ERROR_HANDLE_DISK_FULL, Step::flush, DISK_FULL},
        {ERROR_NEGATIVE_SEEK, Step::transfer, BAD_RECORD_NUMBER},
        {ERROR_INVALID_PARAMETER, Step::transfer, BAD_RECORD_NUMBER},
        {ERROR_INVALID_PARAMETER, Step::open, ACCESS_ERROR},
        {ERROR_INVALID_HANDLE, Step::close, ACCESS_ERROR},
        {ERROR_NETNAME_DELETED, Step::transfer, ACCESS_ERROR},
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(message_for(static_cast<int>(c.error), c.step), c.message) << "error " << c.error;
}

}  // namespace
}  // namespace kestrel::target::errors
