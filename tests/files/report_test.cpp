// The error report where the sysop meets it: on the terminal with the key wait, and without it when standard
// input or output is redirected. The driver fails on a board directory that does not exist.
#include <gtest/gtest.h>

#include <string>

#include "pty_harness.h"
#include "workspace.h"

namespace kestrel::files_test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view REPORT_ROW = "Path not found in module KESTREL  at address 1000:0100";

bool ended(const pty::Session& session) {
    return session.exit.has_value();
}

TEST(ErrorReport, OnTheConsoleWaitsForAKey) {
    Workspace space;
    auto session = pty::start({TARGET_DRIVER, "read", space.board + "/missing/BBS.EXE"});
    ASSERT_TRUE(pty::wait_for_text(*session, 4, 1, "Hit any key to return to system"))
        << pty::dump_screen(*session);
    EXPECT_EQ(pty::row_text(*session, 2), REPORT_ROW);
    EXPECT_EQ(pty::row_text(*session, 3), "");
    // Nothing typed yet: the run must still be waiting.
    EXPECT_FALSE(pty::wait_for(*session, ended, 300ms)) << pty::dump_screen(*session);
    ASSERT_TRUE(pty::send(*session, "x"));
    EXPECT_EQ(pty::to_string(pty::wait_exit(*session)), "exit 255");
    EXPECT_EQ(pty::cursor(*session), (pty::Position{5, 1}));
    EXPECT_EQ(pty::row_text(*session, 5), "");
}

TEST(ErrorReport, WithInputRedirectedDoesNotWait) {
    Workspace space;
    pty::Options options;
    options.input_is_pipe = true;
    auto session = pty::start({TARGET_DRIVER, "read", space.board + "/missing/BBS.EXE"}, options);
    EXPECT_EQ(pty::to_string(pty::wait_exit(*session)), "exit 255");
    EXPECT_EQ(pty::row_text(*session, 2), REPORT_ROW);
    EXPECT_EQ(pty::row_text(*session, 4), "");
}

TEST(ErrorReport, WithOutputRedirectedGoesIntoTheFile) {
    Workspace space;
    pty::Options options;
    options.output_file = space.report;
    auto session = pty::start({TARGET_DRIVER, "read", space.board + "/missing/BBS.EXE"}, options);
    EXPECT_EQ(pty::to_string(pty::wait_exit(*session)), "exit 255");
    EXPECT_EQ(read_file(space.report), "\r\n" + std::string(REPORT_ROW) + "\r\n");
}

}  // namespace
}  // namespace kestrel::files_test
