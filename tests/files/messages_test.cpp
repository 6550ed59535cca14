// The report as every platform gives it: each error's message, and the address that names the operation and
// the step where the failure happened.
#include "target/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "target/target.h"
#include "workspace.h"

namespace kestrel::target {
namespace {

// Checks the error text on its own, then the whole report. The first test calls message_for
// directly for each row of its table. The second lets fatal_error_report end a child process, then
// reads in the parent the file that the child's output was redirected to, so exit code and text
// are checked separately.
struct MessageCase {
    Error error;
    std::string_view message;
};

TEST(MessageFor, SaysWhatWentWrongInTheWordsOfADosBoard) {
    constexpr MessageCase CASES[] = {
        {Error::not_found, "File not found"},          {Error::path_not_found, "Path not found"},
        {Error::too_many_files, "Too many files"},     {Error::access_denied, "Path/File access error"},
        {Error::sharing, "Permission denied"},         {Error::disk_full, "Disk full"},
        {Error::seek_refused, "Bad record number"},    {Error::drive_not_ready, "Disk not ready"},
        {Error::write_protected, "Permission denied"}, {Error::unknown_media, "Disk-media error"},
        {Error::unknown_unit, "Device unavailable"},   {Error::write_fault, "Device fault"},
        {Error::device_io, "Device I/O error"},        {Error::other, "Path/File access error"},
    };
    // Two pairs of errors share a text: sharing and write_protected, access_denied and other. The
    // number printed on a failure tells which row it was.
    for (const MessageCase& c : CASES)
        EXPECT_EQ(message_for(c.error), c.message) << "error " << static_cast<int>(c.error);
}

struct ReportCase {
    Failure failure;
    Operation operation;
    // The report line without the line ends around it.
    const char* row;
};

TEST(FatalErrorReport, NamesTheOperationAndTheStepThatFailed) {
    // The operation picks the segment and the step the offset: writing gives 2000 and flush 0300,
    // hence 2000:0300. Read and write share offset 0200, so only the segment tells them apart.
    const ReportCase CASES[] = {
        {{Error::not_found, Step::open},
         Operation::reading,
         "File not found in module KESTREL  at address 1000:0100"},
        {{Error::seek_refused, Step::seek},
         Operation::reading,
         "Bad record number in module KESTREL  at address 1000:0150"},
        {{Error::device_io, Step::read},
         Operation::reading,
         "Device I/O error in module KESTREL  at address 1000:0200"},
        {{Error::sharing, Step::open},
         Operation::writing,
         "Permission denied in module KESTREL  at address 2000:0100"},
        {{Error::disk_full, Step::write},
         Operation::writing,
         "Disk full in module KESTREL  at address 2000:0200"},
        {{Error::write_fault, Step::flush},
         Operation::writing,
         "Device fault in module KESTREL  at address 2000:0300"},
        {{Error::other, Step::close},
         Operation::closing,
         "Path/File access error in module KESTREL  at address 3000:0400"},
    };
    for (const ReportCase& c : CASES) {
        SCOPED_TRACE(c.row);
        // Made outside the death test, so the parent knows the path the child writes to; a new one
        // for each case keeps reports apart.
        files_test::Workspace space;
        // The redirection stays in the child, leaving the test's own output alone. The empty
        // pattern accepts whatever reaches standard error.
        EXPECT_EXIT(
            {
                files_test::redirect_output(space.report);
                // Started as the dialogue starts it, so the report goes where the dialogue's goes.
                console::start();
                fatal_error_report(c.failure, c.operation);
            },
            ::testing::ExitedWithCode(255), "");
        // Compared whole, so a key prompt or any other extra output in the file would fail here.
        EXPECT_EQ(files_test::read_file(space.report), "\r\n" + std::string(c.row) + "\r\n");
    }
}

}  // namespace
}  // namespace kestrel::target
