// The byte reader's steps: bytes fed with the time they came, and at each moment what the reader does next:
// take a key, wait (how long), or end. No clock but the one each row names.
#include "console/byte_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrel::byte_keys {
namespace {

struct Arrival {
    Time at;
    std::string bytes;
};

// The input once `arrivals` have come, each at its time.
Input input_of(const std::vector<Arrival>& arrivals) {
    Input input;
    for (const Arrival& arrival : arrivals)
        arrived(input, arrival.bytes, arrival.at);
    return input;
}

struct StepCase {
    const char* name;
    std::vector<Arrival> arrivals;
    bool ended;
    Time now;
    std::optional<Time> deadline;
    std::optional<keys::Key> key;  // the step takes this key, or
    bool ends;                     // learns that the stream ended, or
    int wait_ms;                   // waits this long (-1 without limit)
};

const std::vector<StepCase> CASES = {
    {"nothing yet, no deadline: wait without limit", {}, false, 5000, std::nullopt, std::nullopt, false, -1},
    {"nothing yet: wait until the deadline", {}, false, 5000, 5300, std::nullopt, false, 300},
    {"the deadline passed: only a look", {}, false, 5400, 5300, std::nullopt, false, 0},
    {"a byte: its key at once", {{5000, "a"}}, false, 5000, std::nullopt, keys::ordinary('a'), false, -1},
    {"a lone Esc just come: wait for the rest of a sequence",
     {{5000, "\x1b"}},
     false,
     5010,
     std::nullopt,
     std::nullopt,
     false,
     40},
    {"a lone Esc, the deadline first", {{5000, "\x1b"}}, false, 5010, 5020, std::nullopt, false, 10},
    {"a lone Esc quiet long enough: the Esc key",
     {{5000, "\x1b"}},
     false,
     5050,
     std::nullopt,
     keys::ordinary(keys::ESC),
     false,
     -1},
    {"a lone Esc at the end of the stream: the Esc key",
     {{5000, "\x1b"}},
     true,
     5001,
     std::nullopt,
     keys::ordinary(keys::ESC),
     false,
     -1},
    {"the end of the stream with nothing left",
     {{5000, "a"}},
     true,
     5001,
     std::nullopt,
     keys::ordinary('a'),
     false,
     -1},
    {"an open paste: wait until a second of quiet",
     {{5000, "\x1b[200~"}},
     false,
     5200,
     std::nullopt,
     std::nullopt,
     false,
     800},
};

TEST(ByteKeys, NextStepAtEachMoment) {
    for (const StepCase& c : CASES) {
        SCOPED_TRACE(c.name);
        Input input = input_of(c.arrivals);
        input.ended = c.ended;
        const Step step = next_step(input, c.now, c.deadline);
        EXPECT_EQ(step.key, c.key);
        if (c.key) continue;
        EXPECT_EQ(step.ended, c.ends);
        EXPECT_EQ(step.wait_ms, c.wait_ms);
    }
}

// The stream ended after the last key was taken: the next step says so.
TEST(ByteKeys, TheEndAfterTheLastKey) {
    Input input;
    arrived(input, "a", 100);
    input.ended = true;
    EXPECT_EQ(next_step(input, 100, std::nullopt).key, keys::ordinary('a'));
    EXPECT_TRUE(next_step(input, 100, std::nullopt).ended);
}

// A paste whose end mark never comes is over after a second of quiet: the keys after it are typed.
TEST(ByteKeys, AnUnfinishedPasteEndsAfterASecondOfQuiet) {
    Input input;
    arrived(input, "\x1b[200~a", 100);
    EXPECT_EQ(next_step(input, 100, std::nullopt).key, keys::pasted(keys::ordinary('a')));
    EXPECT_EQ(next_step(input, 100, std::nullopt).wait_ms, UNFINISHED_PASTE_MS);
    EXPECT_EQ(next_step(input, 1100, std::nullopt).wait_ms, -1);
    arrived(input, "b", 1200);
    EXPECT_EQ(next_step(input, 1200, std::nullopt).key, keys::ordinary('b'));
}

// An end mark cut off part way (a cut link) is no text: a slow link may still bring its rest, so it waits
// with the paste, and when the paste is over by its bound the piece is dropped, not typed.
TEST(ByteKeys, AnEndMarkCutOffIsDroppedWithThePaste) {
    Input input;
    arrived(input, "\x1b[200~a\x1b[201", 100);
    EXPECT_EQ(next_step(input, 100, std::nullopt).key, keys::pasted(keys::ordinary('a')));
    const Step waiting = next_step(input, 200, std::nullopt);
    EXPECT_FALSE(waiting.key);
    EXPECT_EQ(waiting.wait_ms, 900);  // until the paste's bound, not a spin on the Esc's quiet
    EXPECT_EQ(next_step(input, 1100, std::nullopt).wait_ms, -1);
    arrived(input, "b", 1200);
    EXPECT_EQ(next_step(input, 1200, std::nullopt).key, keys::ordinary('b'));
}

// The end mark's rest comes after a pause longer than a lone Esc's: the paste ends as marked.
TEST(ByteKeys, AnEndMarkSplitByASlowLinkStillEndsThePaste) {
    Input input;
    arrived(input, "\x1b[200~a\x1b[2", 100);
    EXPECT_EQ(next_step(input, 100, std::nullopt).key, keys::pasted(keys::ordinary('a')));
    EXPECT_FALSE(next_step(input, 300, std::nullopt).key);
    arrived(input, "01~\r", 400);
    EXPECT_EQ(next_step(input, 400, std::nullopt).key, keys::ordinary('\r'));
}

// The terminal's answer to the question of its cursor's style (DECRQSS), among the keys: never typed, taken
// whenever it comes; and an Esc typed with a P and more is still the Esc key and those keys.
struct ReportCase {
    const char* name;
    std::vector<Arrival> arrivals;
    Time now;                     // the keys are taken at this moment
    std::vector<keys::Key> keys;  // every key the steps take then
    std::optional<int> style;     // the style reported, once
};

const keys::Key ESC_KEY = keys::ordinary(keys::ESC);

const std::vector<ReportCase> REPORT_CASES = {
    {"xterm's answer: a steady block", {{100, "\x1bP1$r2 q\x1b\\"}}, 100, {}, 2},
    {"libvterm's: a blinking block", {{100, "\x1bP1$r1 q\x1b\\"}}, 100, {}, 1},
    {"older xterms' 0 for a valid request", {{100, "\x1bP0$r6 q\x1b\\"}}, 100, {}, 6},
    {"between typed keys",
     {{100, "ab\x1bP1$r4 q\x1b\\c"}},
     100,
     {keys::ordinary('a'), keys::ordinary('b'), keys::ordinary('c')},
     4},
    {"split over reads", {{100, "\x1bP1"}, {120, "$r3 "}, {140, "q\x1b\\"}}, 140, {}, 3},
    {"a request the terminal does not know", {{100, "\x1bP0$r\x1b\\"}}, 100, {}, std::nullopt},
    {"another setting", {{100, "\x1bP1$r0m\x1b\\"}}, 100, {}, std::nullopt},
    {"a style no terminal has", {{100, "\x1bP1$r9 q\x1b\\"}}, 100, {}, std::nullopt},
    {"cut off, and the input quiet: dropped", {{100, "\x1bP1$r2 q"}}, 150, {}, std::nullopt},
    {"cut short by a line end, which is a key",
     {{100, "\x1bP1$r2\r"}},
     100,
     {keys::ordinary(keys::ENTER)},
     std::nullopt},
    {"Esc and P typed together: not yet quiet", {{100, "\x1bP"}}, 120, {}, std::nullopt},
    {"Esc and P typed together, then quiet",
     {{100, "\x1bP"}},
     150,
     {ESC_KEY, keys::ordinary('P')},
     std::nullopt},
    {"Esc, P and 1 typed together",
     {{100, "\x1bP1"}},
     150,
     {ESC_KEY, keys::ordinary('P'), keys::ordinary('1')},
     std::nullopt},
    {"Esc, P and a letter: no report can begin so",
     {{100, "\x1bPx"}},
     100,
     {ESC_KEY, keys::ordinary('P'), keys::ordinary('x')},
     std::nullopt},
};

TEST(ByteKeys, TheCursorStyleReportedIsNoKey) {
    for (const ReportCase& c : REPORT_CASES) {
        SCOPED_TRACE(c.name);
        Input input = input_of(c.arrivals);
        std::vector<keys::Key> taken;
        while (const std::optional<keys::Key> key = next_step(input, c.now, std::nullopt).key)
            taken.push_back(*key);
        EXPECT_EQ(taken, c.keys);
        EXPECT_EQ(take_cursor_style(input), c.style);
        EXPECT_EQ(take_cursor_style(input), std::nullopt) << "taken once";
    }
}

// Esc and P typed together wait for the quiet that settles a lone Esc, as any sequence's start does.
TEST(ByteKeys, AnEscAndPWaitForTheEscsQuiet) {
    Input input;
    arrived(input, "\x1bP", 100);
    const Step waiting = next_step(input, 110, std::nullopt);
    EXPECT_FALSE(waiting.key);
    EXPECT_EQ(waiting.wait_ms, keys::ESC_QUIET_MS - 10);
}

}  // namespace
}  // namespace kestrel::byte_keys
