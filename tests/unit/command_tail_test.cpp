/*
 * Checks how a raw command tail is cut down, split into a directory and a message, and tested for
 * a help request, each step on its own with literal strings.
 */
#include "entry/command_tail.h"

#include <gtest/gtest.h>

namespace kestrel::command_tail {
namespace {

TEST(CommandTail, IsReadUpToCarriageReturnOrNulAfterLeadingSpaces) {
    struct Case {
        std::string raw;
        std::string tail;
    };
    // The last row gives its length, 7, because a plain literal would end at the NUL and never
    // test the cut.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"  /board msg", "/board msg"},
        {"\t/board", "\t/board"},  // only byte 32 is skipped
        {"dir msg  ", "dir msg  "},
        {"dir a\rb", "dir a"},
        {std::string("dir a\0b", 7), "dir a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_command_tail(c.raw), c.tail) << c.raw;
}

TEST(CommandTail, SplitsAtTheFirstSpace) {
    struct Case {
        std::string tail;
        std::string install_dir;
        std::string message;
    };
    // Only one space is used up as the separator: of the three after the question mark, two stay
    // in the message.
    const Case cases[] = {
        {"/srv/board", "/srv/board", ""},
        {"/srv/board ", "/srv/board", ""},
        {"/srv/board  WORD", "/srv/board", " WORD"},
        {"? ", "?", ""},
        {"?   ", "?", "  "},
        {"C:\\TRIBBS <THIS IS THE GOLDEN HAVEN>", "C:\\TRIBBS", "<THIS IS THE GOLDEN HAVEN>"},
    };
    for (const Case& c : cases) {
        const TailSplit split = split_command_tail(c.tail);
        EXPECT_EQ(split.install_dir, c.install_dir) << c.tail;
        EXPECT_EQ(split.message, c.message) << c.tail;
    }
}

TEST(CommandTail, HelpIsAskedOnlyByTheWholeTail) {
    EXPECT_TRUE(is_help_request("?"));
    EXPECT_TRUE(is_help_request("/?"));
    // A trailing space is enough to refuse help, although splitting that same tail yields a bare
    // question mark as the directory.
    for (const char* other : {"? ", "-?", "/h", "help", "??", ""})
        EXPECT_FALSE(is_help_request(other)) << other;
}

}  // namespace
}  // namespace kestrel::command_tail
