// What went wrong with the target file, as a value that every platform's file layer hands back: the kind of
// error in the words of a DOS board, and the step of the file access where it happened. The report's wording
// is chosen from it in one place only (messages.cpp); each platform's numbers are named by one table of its
// own (errors.h).
#pragma once

namespace kestrel::target {

enum class Error {
    none,
    not_found,
    path_not_found,
    too_many_files,
    access_denied,
    sharing,  // another program holds the file, or a region of it
    disk_full,
    seek_refused,  // the file will not be read or written at the field's position
    drive_not_ready,
    write_protected,
    unknown_media,
    unknown_unit,
    write_fault,
    device_io,
    other  // the last: the tests run through every error up to it
};

enum class Step { open, seek, read, write, flush, close };

struct Failure {
    Error error = Error::none;
    Step step = Step::open;
    // The system's own number where the system refused the call, handed back by the file layer with `error`
    // other; the target core names the error from it (file_rules.h). 0 where the error is named already.
    int code = 0;
};

constexpr bool failed(const Failure& f) {
    return f.error != Error::none;
}

}  // namespace kestrel::target
