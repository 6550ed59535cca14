#include "entry/command_tail.h"

#include <gtest/gtest.h>

namespace kestrel::command_tail {
namespace {

TEST(CommandTail, IsReadUpToCarriageReturnOrNulAfterLeadingSpaces) {
    struct Case {
        std::string raw;
        std::string tail;
    };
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
        int space_pos;
        std::string install_dir;
        std::string message;
    };
    const Case cases[] = {
        {"/srv/board", 0, "/srv/board", ""},
        {"/srv/board ", 11, "/srv/board", ""},
        {"/srv/board  WORD", 11, "/srv/board", " WORD"},
        {"? ", 2, "?", ""},
        {"?   ", 2, "?", "  "},
        {"C:\\TRIBBS <THIS IS THE GOLDEN HAVEN>", 10, "C:\\TRIBBS", "<THIS IS THE GOLDEN HAVEN>"},
    };
    for (const Case& c : cases) {
        const TailSplit split = split_command_tail(c.tail);
        EXPECT_EQ(split.space_pos, c.space_pos) << c.tail;
        EXPECT_EQ(split.install_dir, c.install_dir) << c.tail;
        EXPECT_EQ(split.message, c.message) << c.tail;
    }
}

TEST(CommandTail, HelpIsAskedOnlyByTheWholeTail) {
    EXPECT_TRUE(is_help_request("?"));
    EXPECT_TRUE(is_help_request("/?"));
    for (const char* other : {"? ", "-?", "/h", "help", "??", ""})
        EXPECT_FALSE(is_help_request(other)) << other;
}

}  // namespace
}  // namespace kestrel::command_tail
