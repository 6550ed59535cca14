// BBS.EXE and the saver-line field: the existence test, one positioned read or write per open, the close, and
// the report that ends the run when any of them fails. What the system calls are lives in the platform's file
// layer; this file only decides what happens and where it failed.
#include "target/target.h"

#include <algorithm>

#include "console/console.h"
#include "target/errors.h"
#include "target/file.h"

namespace kestrel::target {

namespace {

// The module's name as the report shows it: a field of eight characters.
constexpr std::string_view MODULE_NAME = "KESTREL ";
constexpr int PAUSE_BEFORE_KEY_MS = 250;
constexpr int FAILED_RUN_STATUS = 255;

// Where a file operation failed: the segment names the operation, the offset the call within it. Fixed, so
// the same failure shows the same address in every run.
constexpr std::uint16_t READING = 0x1000;
constexpr std::uint16_t WRITING = 0x2000;
constexpr std::uint16_t CLOSING = 0x3000;
constexpr std::uint16_t AT_OPEN = 0x0100;
constexpr std::uint16_t AT_TRANSFER = 0x0200;
constexpr std::uint16_t AT_FLUSH = 0x0300;
constexpr std::uint16_t AT_CLOSE = 0x0400;

void end_if_failed(std::string_view failure, CallSite site);
void end_if_write_failed(std::string_view failure, CallSite site);
void append_hex(std::string& text, std::uint16_t value);

}  // namespace

short file_exists(const std::string& name) {
    return file::regular_file_exists(name) ? TRUE_VALUE : FALSE_VALUE;
}

void read_saver_line(const std::string& path, std::string& line) {
    end_if_failed(file::open(path), {READING, AT_OPEN});
    std::size_t count = 0;
    end_if_failed(file::read_at(SAVER_LINE_OFFSET, line, count), {READING, AT_TRANSFER});
    // A file that ends before the field's end gives zero bytes for what it lacks.
    std::fill(line.begin() + static_cast<std::ptrdiff_t>(count), line.end(), '\0');
}

void write_saver_line(const std::string& path, const std::string& line) {
    end_if_failed(file::open(path), {WRITING, AT_OPEN});
    if (line.empty()) return;
    end_if_write_failed(file::write_at(SAVER_LINE_OFFSET, line), {WRITING, AT_TRANSFER});
    // On the disk before the sysop is told that the line is saved.
    end_if_write_failed(file::flush(), {WRITING, AT_FLUSH});
}

void close_target_file() {
    end_if_failed(file::close(), {CLOSING, AT_CLOSE});
}

void fatal_error_report(std::string_view message, CallSite site) {
    std::string report = "\r\n";
    report += message;
    report += " in module ";
    report += MODULE_NAME;
    report += " at address ";
    append_hex(report, site.segment);
    report += ':';
    append_hex(report, site.offset);
    report += "\r\n";
    console::write_report(report);
    file::close();  // the run is ending on a failure already; a failing close adds nothing to tell
    if (console::is_interactive()) {
        console::write_report("\r\nHit any key to return to system");
        console::pause(PAUSE_BEFORE_KEY_MS);
        console::discard_typed_ahead();
        if (console::await_key()) console::poll_key();
        console::discard_typed_ahead();
        console::write_report("\r\n");
    }
    console::end_program(FAILED_RUN_STATUS);
}

namespace {

void end_if_failed(std::string_view failure, CallSite site) {
    if (!failure.empty()) fatal_error_report(failure, site);
}

// A full disk is reported with the file already closed.
void end_if_write_failed(std::string_view failure, CallSite site) {
    if (failure == errors::DISK_FULL) file::close();
    end_if_failed(failure, site);
}

void append_hex(std::string& text, std::uint16_t value) {
    constexpr std::string_view DIGITS = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        text += DIGITS[(value >> shift) & 0xF];
    }
}

}  // namespace

}  // namespace kestrel::target
