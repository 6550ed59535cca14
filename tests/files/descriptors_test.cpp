// Standard output or error closed when the program starts (`kestrel DIR MSG 1>&- 2>&-`, or `kestrel --set DIR
// MSG 2>&-`): BBS.EXE must not be opened under their numbers, or the error report of a failing write would go
// into the board's file. The flush is made to fail (strace's fault injection), so the report is written while
// BBS.EXE is open.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "workspace.h"

namespace kestrel::files_test {
namespace {

struct Closed {
    const char* name;
    const char* redirections;  // as the shell closes them
    bool set_command;          // --set, which starts no dialogue, rather than the dialogue answered Y
};

void PrintTo(const Closed& closed, std::ostream* out) {
    *out << closed.redirections;
}

class ClosedAtStart : public ::testing::TestWithParam<Closed> {};

TEST_P(ClosedAtStart, TheReportNeverGoesIntoBBSEXE) {
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    Workspace space;
    const std::string original = board_bytes(BOARD_SIZE);
    write_file(space.target, original);
    const std::string trace = space.root + "/trace.txt";
    const std::string script = std::string("exec \"$0\" \"$@\" ") + GetParam().redirections;
    std::vector<std::string> command = {
        "/usr/bin/strace", "-qq", "-o",          trace,         "-e",
        "trace=fdatasync", "-e",  "signal=none", "-e",          "inject=fdatasync:error=EIO",
        "/bin/sh",         "-c",  script,        KESTREL_BINARY};
    if (GetParam().set_command) command.push_back("--set");
    command.insert(command.end(), {space.board, "hello"});
    const pid_t child = fork();
    if (child == 0) {
        type_on_input("y");
        exec_traced(command);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (read_file(trace).find("(INJECTED)") == std::string::npos)
        GTEST_SKIP() << "strace could not make the flush fail here (status " << status << ")";

    // The report was given, though to nowhere, and the run ended as a failed one.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
    const std::string now = read_file(space.target);
    ASSERT_EQ(now.size(), original.size());
    EXPECT_TRUE(now.compare(0, FIELD_START, original, 0, FIELD_START) == 0) << "bytes before the field";
    EXPECT_TRUE(
        now.compare(FIELD_START + FIELD_WIDTH, std::string::npos, original, FIELD_START + FIELD_WIDTH) == 0)
        << "bytes after the field";
    // The dialogue upper-cases a message of its command line; --set keeps its case.
    EXPECT_EQ(now.substr(FIELD_START, FIELD_WIDTH),
              GetParam().set_command ? "           hello           " : "           HELLO           ");
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ClosedAtStart,
                         ::testing::Values(Closed{"output", "1>&-", false},
                                           Closed{"output_and_error", "1>&- 2>&-", false},
                                           Closed{"set_error", "2>&-", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::files_test
