// errno as the target's errors, row by row, including the conditions that no file system at hand can be
// made to give (a drive without its medium, a medium of the wrong type).
#include "target/errors.h"
#include "target/file_rules.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace kestrel::target {
namespace {

// The step belongs to the key because one code can mean different things at different steps:
// EINVAL is seek_refused at read and write, but other at open, seek and flush.
struct ErrorCase {
    int code;
    Step step;
    Error error;
};

TEST(ErrorFor, NamesWhatWentWrongAsTheBoardSeesIt) {
    // EAGAIN and EWOULDBLOCK are the same number on Linux, so their two rows check one code at two
    // steps, open and read. The rows that expect Error::other pin the fallback: a code without a
    // meaning of its own, such as ELOOP, and even 0, must still come out as an error and not as
    // Error::none.
    constexpr ErrorCase CASES[] = {
        {ENOENT, Step::open, Error::not_found},
        {ENOTDIR, Step::open, Error::path_not_found},
        {EMFILE, Step::open, Error::too_many_files},
        {ENFILE, Step::open, Error::too_many_files},
        {EACCES, Step::open, Error::access_denied},
        {EPERM, Step::open, Error::access_denied},
        {EACCES, Step::write, Error::access_denied},
        {EISDIR, Step::open, Error::other},
        {EBADF, Step::read, Error::other},
        {EBADF, Step::write, Error::other},
        {ETXTBSY, Step::open, Error::sharing},
        {EAGAIN, Step::open, Error::sharing},
        {EWOULDBLOCK, Step::read, Error::sharing},
        {EROFS, Step::write, Error::write_protected},
        {ENOSPC, Step::write, Error::disk_full},
        {EDQUOT, Step::write, Error::disk_full},
        {EFBIG, Step::write, Error::disk_full},
        {ENOSPC, Step::flush, Error::disk_full},
        {ENOMEDIUM, Step::open, Error::drive_not_ready},
        {ENOMEDIUM, Step::read, Error::drive_not_ready},
        {EMEDIUMTYPE, Step::open, Error::unknown_media},
        {ENXIO, Step::open, Error::unknown_unit},
        {ENODEV, Step::open, Error::unknown_unit},
        {EIO, Step::read, Error::device_io},
        {EIO, Step::flush, Error::device_io},
        {EIO, Step::close, Error::device_io},
        {ESPIPE, Step::read, Error::seek_refused},
        {ESPIPE, Step::write, Error::seek_refused},
        {EOVERFLOW, Step::read, Error::seek_refused},
        {EINVAL, Step::read, Error::seek_refused},
        {EINVAL, Step::write, Error::seek_refused},
        {EINVAL, Step::open, Error::other},
        {EINVAL, Step::seek, Error::other},
        {EINVAL, Step::flush, Error::other},
        {ELOOP, Step::open, Error::other},
        {EINTR, Step::close, Error::other},
        {0, Step::open, Error::other},
    };
    // A row that does not match is reported and the loop goes on, so one run shows every wrong
    // row.
    for (const ErrorCase& c : CASES) {
        // The trace holds for this pass only and puts the system's text for the code into a
        // failure message; the step is printed as its number in the enum.
        SCOPED_TRACE(std::strerror(c.code));
        EXPECT_EQ(error_for(error_table(), c.code, c.step), c.error) << "step " << static_cast<int>(c.step);
    }
}

}  // namespace
}  // namespace kestrel::target
