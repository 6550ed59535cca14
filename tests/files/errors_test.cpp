// The system's error codes as the report's messages, row by row, including the conditions that no file
// system at hand can be made to give (a drive without its medium, a medium of the wrong type).
#include "target/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace kestrel::target::errors {
namespace {

struct ErrorCase {
    int error;
    Step step;
    std::string_view message;
};

TEST(ErrorMessages, NameWhatWentWrongAsTheBoardSeesIt) {
    constexpr ErrorCase CASES[] = {
        {ENOENT, Step::open, "File not found"},
        {ENOTDIR, Step::open, "Path not found"},
        {EMFILE, Step::open, "Too many files"},
        {ENFILE, Step::open, "Too many files"},
        {EACCES, Step::open, "Path/File access error"},
        {EPERM, Step::open, "Path/File access error"},
        {EISDIR, Step::open, "Path/File access error"},
        {EBADF, Step::transfer, "Path/File access error"},
        {ETXTBSY, Step::open, "Permission denied"},
        {EAGAIN, Step::open, "Permission denied"},
        {EWOULDBLOCK, Step::transfer, "Permission denied"},
        {EROFS, Step::transfer, "Permission denied"},
        {ENOSPC, Step::transfer, "Disk full"},
        {EDQUOT, Step::transfer, "Disk full"},
        {EFBIG, Step::transfer, "Disk full"},
        {ENOSPC, Step::flush, "Disk full"},
        {ENOMEDIUM, Step::open, "Disk not ready"},
        {ENOMEDIUM, Step::transfer, "Disk not ready"},
        {EMEDIUMTYPE, Step::open, "Disk-media error"},
        {ENXIO, Step::open, "Device unavailable"},
        {ENODEV, Step::open, "Device unavailable"},
        {EIO, Step::transfer, "Device I/O error"},
        {EIO, Step::flush, "Device I/O error"},
        {EIO, Step::close, "Device I/O error"},
        {ESPIPE, Step::transfer, "Bad record number"},
        {EOVERFLOW, Step::transfer, "Bad record number"},
        {EINVAL, Step::transfer, "Bad record number"},
        {EINVAL, Step::open, "Path/File access error"},
        {EINVAL, Step::flush, "Path/File access error"},
        {ELOOP, Step::open, "Path/File access error"},
        {EINTR, Step::close, "Path/File access error"},
        {0, Step::open, "Path/File access error"},
    };
    for (const ErrorCase& c : CASES) {
        SCOPED_TRACE(std::strerror(c.error));
        EXPECT_EQ(message_for(c.error, c.step), c.message);
    }
}

}  // namespace
}  // namespace kestrel::target::errors
