// The superuser's run on a board whose directory another account may change: that account can put a link or
// a second name of any file at BBS.EXE, so a link there is never followed and a file with more than one name
// is taken only when it is the directory owner's own; everything else works as before. Run as root, where
// the rule is; skipped elsewhere.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pty_harness.h"
#include "workspace.h"

namespace kestrel::files_test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view SECRET = "root's own, and short";

struct Ran {
    int status = -1;
    std::string output;
    std::string errors;
};

// The program with `arguments`, `typed` on its standard input, its two outputs caught; as the ordinary user
// with `ordinary`.
Ran run_program(const Workspace& space, const std::vector<std::string>& arguments,
                std::string_view typed = "", bool ordinary = false) {
    const std::string output = space.root + "/output.txt";
    const std::string errors = space.root + "/errors.txt";
    const pid_t child = fork();
    if (child == 0) {
        type_on_input(typed);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
        if (ordinary) become_ordinary_user();
        std::vector<char*> argv = {const_cast<char*>("kestrel")};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(KESTREL_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(output), read_file(errors)};
}

pty::Predicate shows_row(std::string row) {
    return [row](const pty::Session& session) {
        const std::vector<std::string> rows = pty::screen_rows(session);
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
}

std::string name_of_group(gid_t group) {
    const ::group* entry = getgrgid(group);
    return entry != nullptr ? entry->gr_name : std::to_string(group);
}

std::string name_of_account(uid_t account) {
    const passwd* entry = getpwuid(account);
    return entry != nullptr ? entry->pw_name : std::to_string(account);
}

// A board directory handed to the ordinary user, and a file of root's that only root may write beside it.
class SuperuserRule : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!privileged()) GTEST_SKIP() << "the rule is the superuser's: needs root";
        secret = space.root + "/secret";
        write_file(secret, SECRET);
        chmod(secret.c_str(), 0600);
        hand_board_over();
    }

    void hand_board_over() {
        ASSERT_EQ(chown(space.board.c_str(), ordinary_uid(), static_cast<gid_t>(-1)), 0);
    }

    // The line of a refusal on standard error.
    std::string link_line(const std::string& path, const std::string& changer) const {
        return "kestrel: " + path + " is a link in a directory that " + changer +
               " can change: as root KESTREL does not follow it\n";
    }

    Workspace space;
    std::string secret;
    const std::string changer = name_of_account(ordinary_uid());
};

TEST_F(SuperuserRule, ALinkInTheBoardAccountsDirectoryIsRefusedBeforeAnyOpen) {
    struct Case {
        const char* name;  // of the link, in the letter case the board's account chose
        const char* mode;  // --show, --set or the dialogue
    };
    const std::vector<Case> cases = {
        {"BBS.EXE", "--set"}, {"BBS.EXE", "--show"}, {"bbs.exe", "--set"}, {"BBS.EXE", "dialogue"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.mode);
        const std::string link = space.board + "/" + c.name;
        unlink(space.target.c_str());
        unlink((space.board + "/bbs.exe").c_str());
        ASSERT_EQ(symlink(secret.c_str(), link.c_str()), 0);
        const std::string mode = c.mode;
        const Ran run = mode == "dialogue" ? run_program(space, {space.board, "HELLO"}, "y")
                        : mode == "--set"  ? run_program(space, {"--set", space.board, "HELLO"})
                                           : run_program(space, {"--show", space.board});
        EXPECT_EQ(run.status, 255);
        if (mode == "dialogue") {
            // A failed open, before the stored line is shown.
            EXPECT_TRUE(run.output.ends_with(
                "\r\nPath/File access error in module KESTREL  at address 1000:0100\r\n"))
                << run.output;
            EXPECT_EQ(run.output.find("Old saver line"), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(run.errors, link_line(link, changer));
            EXPECT_EQ(run.output, "");
        }
        EXPECT_TRUE(read_file(secret) == SECRET) << "root's file was written";
        unlink(link.c_str());
    }
}

TEST_F(SuperuserRule, NamesWhoMayChangeTheDirectory) {
    struct Case {
        uid_t owner;
        mode_t mode;
        std::string changer;
    };
    const gid_t group = getgid() == 0 ? 65534 : getgid();
    const std::vector<Case> cases = {
        {ordinary_uid(), 0755, changer},
        {0, 0775, "the group " + name_of_group(group)},
        {0, 0757, "any account"},
        {0, 01777, "any account"},
        {ordinary_uid(), 0777, "any account"},
    };
    ASSERT_EQ(symlink(secret.c_str(), space.target.c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changer);
        ASSERT_EQ(chown(space.board.c_str(), c.owner, group), 0);
        ASSERT_EQ(chmod(space.board.c_str(), c.mode), 0);
        const Ran run = run_program(space, {"--set", space.board, "HELLO"});
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.errors, link_line(space.target, c.changer));
        EXPECT_TRUE(read_file(secret) == SECRET) << "root's file was written";
    }
}

TEST_F(SuperuserRule, ASecondNameOfAnotherAccountsFileIsRefused) {
    // Made by root here; the board's account could make it itself where fs.protected_hardlinks is off.
    const std::string board_copy = space.root + "/board-copy";
    write_file(board_copy, board_bytes(BOARD_SIZE));
    ASSERT_EQ(link(board_copy.c_str(), space.target.c_str()), 0);
    const std::string before = read_file(board_copy);
    for (const char* mode : {"--show", "--set"}) {
        const Ran run = std::string(mode) == "--show" ? run_program(space, {mode, space.board})
                                                      : run_program(space, {mode, space.board, "HELLO"});
        EXPECT_EQ(run.status, 255) << mode;
        EXPECT_EQ(run.errors, "kestrel: " + space.target +
                                  " is a hard link to a file of root in a directory that " + changer +
                                  " can change: as root KESTREL does not open it\n");
    }
    EXPECT_EQ(read_file(board_copy), before);
}

// Root's own directory that its group or anyone may write: a member could put a second name of any file of
// root's there, so the directory's owner being root makes no file of root's its own.
TEST_F(SuperuserRule, ASecondNameOfRootsFileIsRefusedWhereTheGroupOrAnyoneMayWrite) {
    struct Case {
        mode_t mode;
        std::string changer;
    };
    const gid_t group = getgid() == 0 ? 65534 : getgid();
    const std::vector<Case> cases = {
        {0775, "the group " + name_of_group(group)},
        {0777, "any account"},
        {01777, "any account"},
    };
    const std::string roots_board = space.root + "/roots-board";
    write_file(roots_board, board_bytes(BOARD_SIZE));
    chmod(roots_board.c_str(), 0600);
    ASSERT_EQ(link(roots_board.c_str(), space.target.c_str()), 0);
    const std::string before = read_file(roots_board);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changer);
        ASSERT_EQ(chown(space.board.c_str(), 0, group), 0);
        ASSERT_EQ(chmod(space.board.c_str(), c.mode), 0);
        const std::string refusal = "kestrel: " + space.target +
                                    " is a hard link to a file of root in a directory that " + c.changer +
                                    " can change: as root KESTREL does not open it\n";
        for (const char* mode : {"--show", "--set"}) {
            const Ran run = std::string(mode) == "--show" ? run_program(space, {mode, space.board})
                                                          : run_program(space, {mode, space.board, "HELLO"});
            EXPECT_EQ(run.status, 255) << mode;
            EXPECT_EQ(run.errors, refusal) << mode;
        }
        const Ran dialogue = run_program(space, {space.board, "HELLO"}, "y");
        EXPECT_EQ(dialogue.status, 255);
        EXPECT_TRUE(dialogue.output.ends_with(
            "\r\nPath/File access error in module KESTREL  at address 1000:0100\r\n"))
            << dialogue.output;
    }
    EXPECT_EQ(read_file(roots_board), before);
}

TEST_F(SuperuserRule, TheUsualSetupsStillWork) {
    struct Case {
        const char* what;
        std::function<void(const Workspace&)> make;
    };
    const std::vector<Case> cases = {
        {"root's BBS.EXE with one name in the board account's directory",
         [](const Workspace& board) { write_file(board.target, board_bytes(BOARD_SIZE)); }},
        {"the board account's own file with two names",
         [](const Workspace& board) {
             write_file(board.target, board_bytes(BOARD_SIZE));
             ASSERT_EQ(chown(board.target.c_str(), ordinary_uid(), static_cast<gid_t>(-1)), 0);
             ASSERT_EQ(link(board.target.c_str(), (board.board + "/BACKUP.EXE").c_str()), 0);
         }},
        {"root's link in root's directory, into the board account's directory",
         [](const Workspace& board) {
             const std::string elsewhere = board.root + "/elsewhere";
             ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
             ASSERT_EQ(chown(elsewhere.c_str(), ordinary_uid(), static_cast<gid_t>(-1)), 0);
             write_file(elsewhere + "/BBS.EXE", board_bytes(BOARD_SIZE));
             ASSERT_EQ(chown(board.board.c_str(), 0, 0), 0);
             ASSERT_EQ(symlink("../elsewhere/BBS.EXE", board.target.c_str()), 0);
         }},
    };
    const std::string shown = std::string(11, ' ') + "HELLO" + std::string(11, ' ');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace board;
        ASSERT_EQ(chown(board.board.c_str(), ordinary_uid(), static_cast<gid_t>(-1)), 0);
        c.make(board);
        Ran run = run_program(board, {"--set", board.board, "HELLO"});
        EXPECT_EQ(run.status, 0) << run.errors;
        run = run_program(board, {"--show", board.board});
        EXPECT_EQ(run.output, shown + "\n") << run.errors;
    }
}

TEST_F(SuperuserRule, RootsLinkIntoALinkOfTheBoardAccountIsRefusedThere) {
    const std::string elsewhere = space.root + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    ASSERT_EQ(chown(elsewhere.c_str(), ordinary_uid(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(symlink(secret.c_str(), (elsewhere + "/BBS.EXE").c_str()), 0);
    ASSERT_EQ(chown(space.board.c_str(), 0, 0), 0);
    ASSERT_EQ(symlink((elsewhere + "/BBS.EXE").c_str(), space.target.c_str()), 0);
    const Ran run = run_program(space, {"--set", space.board, "HELLO"});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.errors, link_line(elsewhere + "/BBS.EXE", changer));
    EXPECT_TRUE(read_file(secret) == SECRET) << "root's file was written";
}

TEST_F(SuperuserRule, AnOrdinaryUsersRunFollowsTheLink) {
    const std::string own = space.root + "/own";
    write_file(own, board_bytes(BOARD_SIZE));
    ASSERT_EQ(chown(own.c_str(), ordinary_uid(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(symlink(own.c_str(), space.target.c_str()), 0);
    const Ran run = run_program(space, {"--set", space.board, "HELLO"}, "", true);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file(own).substr(FIELD_START, FIELD_WIDTH),
              std::string(11, ' ') + "HELLO" + std::string(11, ' '));
}

// The board's account swaps BBS.EXE for a link to root's file while the sysop reads the question.
TEST_F(SuperuserRule, ALinkSwappedInWhileTheQuestionWaitsIsRefused) {
    write_file(space.target, board_bytes(BOARD_SIZE));
    auto session = pty::start({KESTREL_BINARY, space.board, "HELLO"});
    ASSERT_TRUE(pty::wait_for_text(*session, 5, 1, "Save Changes (Y/N/Q)?")) << pty::dump_screen(*session);
    const std::string swapped = space.board + "/swapped";
    ASSERT_EQ(symlink(secret.c_str(), swapped.c_str()), 0);
    ASSERT_EQ(rename(swapped.c_str(), space.target.c_str()), 0);
    ASSERT_TRUE(pty::send(*session, "y"));
    ASSERT_TRUE(
        pty::wait_for(*session, shows_row("Path/File access error in module KESTREL  at address 2000:0100")))
        << pty::dump_screen(*session);
    ASSERT_TRUE(pty::wait_for(*session, shows_row("Hit any key to return to system")))
        << pty::dump_screen(*session);
    std::this_thread::sleep_for(300ms);  // past the pause that drops keys typed ahead
    pty::send(*session, "x");
    EXPECT_EQ(pty::to_string(pty::wait_exit(*session)), "exit 255");
    EXPECT_TRUE(read_file(secret) == SECRET) << "root's file was written";
}

// --set against a loop that swaps a link to root's file and a board in turn onto the name: the link never
// wins, whichever moment the swap meets.
TEST_F(SuperuserRule, ALinkRacingSetNeverWins) {
    const std::string link = space.board + "/link";
    ASSERT_EQ(symlink(secret.c_str(), link.c_str()), 0);
    write_file(space.target, board_bytes(BOARD_SIZE));
    // The two names trade places, atomically and as fast as the system can.
    NameSwap swap(link, space.target);
    int refused = 0;
    for (int run = 0; run < 200; ++run) {
        const Ran result = run_program(space, {"--set", space.board, "HELLO"});
        EXPECT_TRUE(result.status == 0 || result.status == 1 || result.status == 255) << result.status;
        refused += result.status == 255;
    }
    swap.stop();
    EXPECT_TRUE(read_file(secret) == SECRET) << "root's file was written";
    EXPECT_GT(refused, 0) << "the swap never met the program: the race was not run";
}

// The sysop names a board whose directory's own name lies in the board account's directory (its home,
// say): that account swaps the name between root's directory and its own, where BBS.EXE is a link to a
// file of root's. The link is judged in the directory that was judged, never in root's, whichever moment
// the swap meets.
TEST_F(SuperuserRule, TheBoardsDirectorySwappedUnderItsNameNeverLetsALinkOut) {
    const std::string home = space.root + "/home";
    const std::string roots = space.root + "/roots";  // only root may change it
    const std::string own = home + "/own";            // the board account's
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(roots.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
    const std::string roots_board = space.root + "/roots-board";
    write_file(roots_board, board_bytes(BOARD_SIZE));
    chmod(roots_board.c_str(), 0600);
    ASSERT_EQ(symlink(roots_board.c_str(), (own + "/BBS.EXE").c_str()), 0);
    ASSERT_EQ(chown(own.c_str(), ordinary_uid(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chown(home.c_str(), ordinary_uid(), static_cast<gid_t>(-1)), 0);
    const std::string board = home + "/board";
    const std::string other = home + "/other";
    ASSERT_EQ(symlink(roots.c_str(), board.c_str()), 0);
    ASSERT_EQ(symlink(own.c_str(), other.c_str()), 0);
    const std::string before = read_file(roots_board);
    NameSwap swap(other, board);
    // Bounded by time too: a run under the sanitizers takes many times as long.
    const auto end = std::chrono::steady_clock::now() + 25s;
    int refused = 0;
    for (int run = 0;
         run < 2000 && std::chrono::steady_clock::now() < end && read_file(roots_board) == before; ++run)
        refused += run_program(space, {"--set", board, "HELLO"}).status == 255;
    swap.stop();
    EXPECT_TRUE(read_file(roots_board) == before) << "root's file was written";
    EXPECT_GT(refused, 0) << "the swap never met the program: the race was not run";
}

}  // namespace
}  // namespace kestrel::files_test
