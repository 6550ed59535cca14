// The report as every platform gives it, written where the dialogue writes it: the message and the address
// that names the operation and the step where the failure happened.
#include "target/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "target/target.h"
#include "workspace.h"

namespace kestrel::target {
namespace {

struct ReportCase {
    Failure failure;
    Operation operation;
    const char* row;
};

TEST(FatalErrorReport, NamesTheOperationAndTheStepThatFailed) {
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
        files_test::Workspace space;
        EXPECT_EXIT(
            {
                files_test::redirect_output(space.report);
                // Started as the dialogue starts it, so the report goes where the dialogue's goes.
                console::start();
                fatal_error_report(c.failure, c.operation);
            },
            ::testing::ExitedWithCode(255), "");
        EXPECT_EQ(files_test::read_file(space.report), "\r\n" + std::string(c.row) + "\r\n");
    }
}

}  // namespace
}  // namespace kestrel::target
