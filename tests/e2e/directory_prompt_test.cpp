// The directory prompt on POSIX in a real terminal: Tab completes the directory name as a shell does, and a
// leading "~" or "~user" names a home directory. The new-line prompt keeps Tab's spaces. The line holds the
// locale's characters, those that code page 437 lacks shown as the ASCII letters they look like.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board.h"
#include "dialogue.h"
#include "pty_harness.h"

namespace kestrel {
namespace {

using namespace dialogue;
using testing::Board;
namespace fs = std::filesystem;

// A board's BBS.EXE in boards/golden, beside boards/goldfish, boards/other, a hidden boards/.old and a
// plain file boards/golden.txt; the program starts in the board's top directory, which is also HOME.
class DirectoryPrompt : public ::testing::Test {
  protected:
    void SetUp() override {
        board = testing::make_board(STORED);
        top = board.dir;
        for (const char* name : {"boards/golden", "boards/goldfish", "boards/other", "boards/.old"})
            fs::create_directories(top / name);
        testing::write_file(top / "boards" / "golden.txt", "notes");
        board.exe = top / "boards" / "golden" / "BBS.EXE";
        fs::rename(top / "BBS.EXE", board.exe);
    }
    void TearDown() override { testing::remove_board(board); }

    std::unique_ptr<pty::Session> at_directory_prompt() {
        auto session = run({}, in_directory(top));
        EXPECT_TRUE(pty::wait_for_cursor(*session, 1, 18)) << pty::dump_screen(*session);
        return session;
    }

    // Waits until row 1 shows the prompt and `line`, with the cursor after it.
    static bool shows(pty::Session& session, const std::string& line) {
        return pty::wait_for_text(session, 1, 1, DIRECTORY_PROMPT + line) &&
               pty::wait_for_cursor(session, 1, static_cast<int>(DIRECTORY_PROMPT.size() + line.size()) + 1);
    }

    // After Enter at the prompt: the board was found; the stored line is kept and the run quits.
    static void expect_found(pty::Session& session, const Board& board) {
        ASSERT_TRUE(pty::wait_for_text(session, 2, 1, OLD_LABEL + STORED)) << pty::dump_screen(session);
        pty::send(session, "\rq");
        EXPECT_EQ(pty::wait_exit(session).code, 0);
        testing::expect_unchanged(board);
    }

    Board board;
    fs::path top;
};

TEST_F(DirectoryPrompt, TabCompletesAsAShellDoes) {
    auto session = at_directory_prompt();
    // One directory fits: completed, with a "/" after it.
    pty::send(*session, "bo\t");
    ASSERT_TRUE(shows(*session, "boards/")) << pty::dump_screen(*session);
    EXPECT_EQ(session->bells, 0);
    // Two fit (the plain file does not count): the line runs to what they share, and beeps.
    pty::send(*session, "g\t");
    ASSERT_TRUE(shows(*session, "boards/gold")) << pty::dump_screen(*session);
    ASSERT_TRUE(pty::wait_for(*session, [](const pty::Session& s) { return s.bells == 1; }));
    // None fits: it beeps and the line stays.
    pty::send(*session, "x\t");
    ASSERT_TRUE(pty::wait_for(*session, [](const pty::Session& s) { return s.bells == 2; }));
    ASSERT_TRUE(shows(*session, "boards/goldx")) << pty::dump_screen(*session);
    pty::send(*session,
              "\x7f"
              "e\t");
    ASSERT_TRUE(shows(*session, "boards/golden/")) << pty::dump_screen(*session);
    EXPECT_EQ(session->bells, 2);
    pty::send(*session, "\r");
    expect_found(*session, board);
}

TEST_F(DirectoryPrompt, HiddenDirectoriesOnlyWhenTheNameStartsWithADot) {
    auto session = at_directory_prompt();
    pty::send(*session, "boards/o\t");
    ASSERT_TRUE(shows(*session, "boards/other/")) << pty::dump_screen(*session);
    pty::send(*session,
              "\x1b"
              "boards/.\t");
    ASSERT_TRUE(shows(*session, "boards/.old/")) << pty::dump_screen(*session);
}

TEST_F(DirectoryPrompt, TildeIsTheHomeDirectory) {
    pty::Options options = in_directory("/");
    options.environment = {{"HOME", (top / "boards").string()}};
    auto session = run({}, options);
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 18)) << pty::dump_screen(*session);
    // Completed under the home directory; the line keeps the "~" as typed.
    pty::send(*session, "~/go\t");
    ASSERT_TRUE(shows(*session, "~/gold")) << pty::dump_screen(*session);
    pty::send(*session, "en");
    ASSERT_TRUE(shows(*session, "~/golden"));
    pty::send(*session, "\r");
    expect_found(*session, board);
}

TEST_F(DirectoryPrompt, TildeUserNamesThatUsersHome) {
    auto session = at_directory_prompt();
    // root's home is known on every system; a user that does not exist is not.
    pty::send(*session, "~root\t");
    ASSERT_TRUE(shows(*session, "~root/")) << pty::dump_screen(*session);
    EXPECT_EQ(session->bells, 0);
    pty::send(*session, "\x1b~no-such-user-here\t");
    ASSERT_TRUE(pty::wait_for(*session, [](const pty::Session& s) { return s.bells == 1; }));
    ASSERT_TRUE(shows(*session, "~no-such-user-here"));
    // Not found: the prompt asks again, as for any directory without BBS.EXE.
    pty::send(*session, "/x\r");
    ASSERT_TRUE(pty::wait_for(*session, [](const pty::Session& s) { return s.bells == 2; }));
    ASSERT_TRUE(shows(*session, "")) << pty::dump_screen(*session);
}

// A board under names that code page 437 cannot spell: "Bøard€" and a home folder "Łukasz".
class NamesBeyondCodePage437 : public DirectoryPrompt {
  protected:
    void SetUp() override {
        DirectoryPrompt::SetUp();
        fs::create_directories(top / "Łukasz" / "Bøard€");
        board.exe = top / "Łukasz" / "Bøard€" / "BBS.EXE";
        fs::rename(top / "boards" / "golden" / "BBS.EXE", board.exe);
    }
};

TEST_F(NamesBeyondCodePage437, TypedTheyShowAsLikeLettersAndReachTheBoard) {
    auto session = at_directory_prompt();
    pty::send(*session, "Łukasz/Bøard€");
    // One cell each: Ł as L, ø as o (neither is in code page 437), € as "?" (no letter is like it).
    ASSERT_TRUE(shows(*session, "Lukasz/Board?")) << pty::dump_screen(*session);
    EXPECT_EQ(session->bells, 0);
    pty::send(*session, "\r");
    expect_found(*session, board);
}

TEST_F(NamesBeyondCodePage437, TheLineIsEditedByCharacters) {
    auto session = at_directory_prompt();
    // Left over "€" and "ø" one step each, Backspace takes the "B" before them, Ctrl-Left goes to the start
    // of the word, Del takes "Ł"; an "é" (in code page 437) and the "Ł" go back in insert mode.
    pty::send(*session, "Łukasz/Bøard€");
    pty::send(*session, "\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D");  // five Lefts: before "ø"
    pty::send(*session, "\x7f");                            // the "B" goes
    ASSERT_TRUE(pty::wait_for_text(*session, 1, 1, DIRECTORY_PROMPT + "Lukasz/oard? "));
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 18 + 7)) << pty::dump_screen(*session);
    pty::send(*session, "\x1b[2~B");  // Ins, then "B" in its place again
    ASSERT_TRUE(pty::wait_for_text(*session, 1, 1, DIRECTORY_PROMPT + "Lukasz/Board?"));
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 18 + 8)) << pty::dump_screen(*session);
    pty::send(*session, "\x1b[1;5D\x1b[1;5D\x1b[3~");  // two Ctrl-Lefts: the line's start; Del takes "Ł"
    ASSERT_TRUE(pty::wait_for_text(*session, 1, 1, DIRECTORY_PROMPT + "ukasz/Board?"));
    pty::send(*session, "Ł\x1b[F");
    ASSERT_TRUE(shows(*session, "Lukasz/Board?")) << pty::dump_screen(*session);
    // Tab at the end completes to the board's directory as typed, characters whole.
    pty::send(*session, "\x7f\t");
    ASSERT_TRUE(shows(*session, "Lukasz/Board?/")) << pty::dump_screen(*session);
    EXPECT_EQ(session->bells, 0);
    pty::send(*session, "\r");
    expect_found(*session, board);
}

TEST_F(NamesBeyondCodePage437, TabOffersSuchNames) {
    auto session = at_directory_prompt();
    pty::send(*session, "Ł\t");
    ASSERT_TRUE(shows(*session, "Lukasz/")) << pty::dump_screen(*session);
    pty::send(*session, "B\t");
    ASSERT_TRUE(shows(*session, "Lukasz/Board?/")) << pty::dump_screen(*session);
    EXPECT_EQ(session->bells, 0);
    pty::send(*session, "\r");
    expect_found(*session, board);
}

TEST_F(NamesBeyondCodePage437, TheTranscriptWritesTheNameInTheLocalesEncoding) {
    pty::Options options = in_directory(top);
    auto captured = [&] {
        static int runs = 0;
        return fs::temp_directory_path() /
               ("kestrel-prompt-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    }();
    options.output_file = captured.string();
    auto session = run({}, options);
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 18)) << pty::dump_screen(*session);
    pty::send(*session, "Łukasz/Bøard€\r");
    ASSERT_TRUE(pty::wait_for_text(*session, 2, 1, OLD_LABEL + STORED)) << pty::dump_screen(*session);
    pty::send(*session, "\rq");
    EXPECT_EQ(pty::wait_exit(*session).code, 0);
    const std::string text = testing::read_file(captured);
    fs::remove(captured);
    EXPECT_TRUE(text.starts_with(DIRECTORY_PROMPT + "Łukasz/Bøard€" +
                                 spaces(43 - DIRECTORY_PROMPT.size() - 13) +
                                 "Another great program from HALCYONIX!\n"))
        << text;
}

// Under ISO 8859-1 the name's bytes are the locale's: "B", 0xF8 (ø, which code page 437 lacks), "ard", 0xA4
// (¤, like no letter).
TEST_F(NamesBeyondCodePage437, AOneByteLocalesCharactersReachTheBoardAsItsBytes) {
    const fs::path latin1 = top /
                            "B\xf8"
                            "ard\xa4";
    fs::create_directories(latin1);
    fs::rename(board.exe, latin1 / "BBS.EXE");
    board.exe = latin1 / "BBS.EXE";
    pty::Options options = in_directory(top);
    options.environment.emplace_back("LANG", "en_US.ISO-8859-1");
    options.latin1 = true;
    auto session = run({}, options);
    ASSERT_TRUE(pty::wait_for_cursor(*session, 1, 18)) << pty::dump_screen(*session);
    pty::send(*session, "B\xf8");
    ASSERT_TRUE(shows(*session, "Bo")) << pty::dump_screen(*session);
    pty::send(*session, "\t");
    ASSERT_TRUE(shows(*session, "Board?/")) << pty::dump_screen(*session);
    EXPECT_EQ(session->bells, 0);
    pty::send(*session, "\r");
    expect_found(*session, board);
}

TEST_F(DirectoryPrompt, TabAtTheNewLinePromptStillTypesSpaces) {
    auto session = at_directory_prompt();
    pty::send(*session, "boards/golden\r");
    ASSERT_TRUE(pty::wait_for_cursor(*session, 3, 17)) << pty::dump_screen(*session);
    pty::send(*session, "a\tb");
    ASSERT_TRUE(pty::wait_for_text(*session, 3, 17, "a       b")) << pty::dump_screen(*session);
}

}  // namespace
}  // namespace kestrel
