#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_test.h"

namespace kestrel::line_editor {
namespace {

using keys::Key;
using line_test::operator+;
using line_test::row_text;
using line_test::scan;

std::vector<Key> typed(const std::string& text) {
    std::vector<Key> keys;
    for (const char byte : text)
        keys.push_back(keys::ordinary(static_cast<unsigned char>(byte)));
    return keys;
}

struct EditCase {
    const char* name;
    std::vector<Key> keys;
    std::string line;
    std::size_t point;
};

TEST(LineEditor, EditingKeys) {
    const EditCase cases[] = {
        {"typing", typed("hello"), "hello", 5},
        {"overwrite to start", typed("abcd") + scan(keys::SCAN_HOME) + typed("XY"), "XYcd", 2},
        {"Ins toggles insert", typed("abcd") + scan(keys::SCAN_HOME) + scan(keys::SCAN_INSERT) + typed("XY"),
         "XYabcd", 2},
        {"Ins twice is overwrite again",
         typed("ab") + scan(keys::SCAN_INSERT) + scan(keys::SCAN_INSERT) + scan(keys::SCAN_LEFT) + typed("Z"),
         "aZ", 2},
        {"left and right stop at the ends",
         typed("ab") + scan(keys::SCAN_RIGHT) + scan(keys::SCAN_LEFT) + scan(keys::SCAN_LEFT) +
             scan(keys::SCAN_LEFT),
         "ab", 0},
        {"end", typed("abc") + scan(keys::SCAN_HOME) + scan(keys::SCAN_END), "abc", 3},
        {"backspace", typed("abc") + scan(keys::SCAN_LEFT) + typed("\b"), "ac", 1},
        {"backspace at the start", typed("ab") + scan(keys::SCAN_HOME) + typed("\b"), "ab", 0},
        {"del", typed("abc") + scan(keys::SCAN_HOME) + scan(keys::SCAN_DELETE), "bc", 0},
        {"del at the end", typed("abc") + scan(keys::SCAN_DELETE), "abc", 3},
        {"esc clears", typed("abc\x1b"), "", 0},
        {"ctrl-end erases to the end",
         typed("abcdef") + scan(keys::SCAN_LEFT) + scan(keys::SCAN_LEFT) + scan(keys::SCAN_CTRL_END), "abcd",
         4},
        {"tab to the next multiple of 8", typed("ab\t"), "ab      ", 8},
        {"tab at a multiple of 8", typed("abcdefgh\tX"), "abcdefgh        X", 17},
        {"ctrl-left by word",
         typed("one two  three") + scan(keys::SCAN_CTRL_LEFT) + scan(keys::SCAN_CTRL_LEFT), "one two  three",
         4},
        {"ctrl-right by word",
         typed("one two  three") + scan(keys::SCAN_HOME) + scan(keys::SCAN_CTRL_RIGHT) +
             scan(keys::SCAN_CTRL_RIGHT),
         "one two  three", 9},
        {"function keys do nothing", typed("a") + scan(keys::SCAN_F1) + scan(keys::SCAN_F12), "a", 1},
        {"refused keys type nothing",
         typed("a") + scan(keys::SCAN_UP) + scan(keys::SCAN_UNMAPPED) + typed("\x01\x1a"), "a", 1},
        {"bytes above 127 type", typed("\x82\xb0\x7f"), "\x82\xb0\x7f", 3},
    };
    for (const EditCase& c : cases) {
        screen::Screen s = screen::make_screen(25, 80);
        Edit edit = begin(s);
        for (const Key& key : c.keys)
            apply_key(edit, s, key);
        EXPECT_EQ(edit.line, c.line) << c.name;
        EXPECT_EQ(edit.point, c.point) << c.name;
        EXPECT_EQ(row_text(s, 1), c.line.substr(0, c.line.find_last_not_of(' ') + 1)) << c.name;
    }
}

TEST(LineEditor, OutcomesOfKeys) {
    struct Case {
        Key key;
        Outcome outcome;
    };
    const Case cases[] = {
        {keys::ordinary('a'), Outcome::editing},
        {keys::ordinary(keys::ENTER), Outcome::finished},
        {keys::ordinary(keys::CTRL_C), Outcome::broken},
        {keys::extended(keys::SCAN_BREAK), Outcome::broken},
        {keys::extended(keys::SCAN_UP), Outcome::refused},
        {keys::extended(keys::SCAN_DOWN), Outcome::refused},
        {keys::extended(keys::SCAN_PAGE_UP), Outcome::refused},
        {keys::extended(keys::SCAN_UNMAPPED), Outcome::refused},
        {keys::ordinary(1), Outcome::refused},
        {keys::extended(keys::SCAN_F10), Outcome::editing},
        {keys::extended(keys::SCAN_CTRL_F1), Outcome::editing},
    };
    for (const Case& c : cases) {
        screen::Screen s = screen::make_screen(25, 80);
        Edit edit = begin(s);
        EXPECT_EQ(apply_key(edit, s, c.key), c.outcome) << static_cast<int>(c.key.back());
    }
}

TEST(LineEditor, TheLineHoldsAtMost255Bytes) {
    screen::Screen s = screen::make_screen(25, 80);
    Edit edit = begin(s);
    for (std::size_t i = 0; i < LINE_LIMIT; ++i)
        apply_key(edit, s, keys::ordinary('x'));
    EXPECT_EQ(apply_key(edit, s, keys::ordinary('y')), Outcome::refused);
    EXPECT_EQ(apply_key(edit, s, keys::ordinary(keys::TAB)), Outcome::refused);
    EXPECT_EQ(edit.line, std::string(LINE_LIMIT, 'x'));
    // Overwriting inside a full line does not lengthen it.
    apply_key(edit, s, keys::extended(keys::SCAN_HOME));
    EXPECT_EQ(apply_key(edit, s, keys::ordinary('y')), Outcome::editing);
    apply_key(edit, s, keys::extended(keys::SCAN_INSERT));
    EXPECT_EQ(apply_key(edit, s, keys::ordinary('z')), Outcome::refused);
    EXPECT_EQ(edit.line, "y" + std::string(LINE_LIMIT - 1, 'x'));
}

TEST(LineEditor, DrawsAfterThePromptAndLeavesOlderBytesBeyondTheLine) {
    screen::Screen s = screen::make_screen(25, 80);
    screen::write_text(s, "New saver line? an older and longer answer");
    screen::move_to(s, 1, 1);
    screen::write_text(s, "New saver line? ");
    Edit edit = begin(s);
    for (const Key& key : typed("short"))
        apply_key(edit, s, key);
    EXPECT_EQ(row_text(s, 1), "New saver line? shortder and longer answer");
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.col, 22);  // the cursor at the editing point
    // What the line no longer covers is blanked.
    apply_key(edit, s, keys::ordinary(keys::BACKSPACE));
    apply_key(edit, s, keys::ordinary(keys::BACKSPACE));
    EXPECT_EQ(row_text(s, 1), "New saver line? sho  der and longer answer");
    finish(edit, s);
    EXPECT_EQ(s.row, 2);
    EXPECT_EQ(s.col, 1);
}

TEST(LineEditor, ALongLineRunsOnToTheNextRowsAndScrollsFromRow24) {
    screen::Screen s = screen::make_screen(25, 80);
    screen::set_cell(s, 1, 1, 'T');
    screen::set_cell(s, 25, 1, 'L');
    screen::move_to(s, 24, 1);
    screen::write_text(s, "Path to BBS.EXE: ");
    Edit edit = begin(s);
    for (int i = 0; i < 70; ++i)
        apply_key(edit, s, keys::ordinary('d'));
    EXPECT_EQ(row_text(s, 23), "Path to BBS.EXE: " + std::string(63, 'd'));
    EXPECT_EQ(row_text(s, 24), std::string(7, 'd'));
    EXPECT_EQ(row_text(s, 25), "L");
    EXPECT_EQ(row_text(s, 1), "");  // scrolled away
    EXPECT_EQ(s.row, 24);
    EXPECT_EQ(s.col, 8);
    finish(edit, s);
    EXPECT_EQ(s.row, 24);  // the line end scrolled once more
    EXPECT_EQ(row_text(s, 22), "Path to BBS.EXE: " + std::string(63, 'd'));
}

// Where typing starts after a prompt: at the position the prompt left, or after its line end when the prompt
// waits past the end of its row; the last row stays as it was unless the prompt stands on it.
TEST(LineEditor, TypingStartsWhereThePromptLeftThePosition) {
    struct Case {
        const char* name;
        int prompt_row;  // the prompt is written from column 1 of this row, then "abc" typed
        std::string prompt;
        int typed_row;
        std::string shows;  // the row that holds "abc"
        std::string last_row;
    };
    const Case cases[] = {
        {"after a prompt on row 1", 1, "New saver line? ", 1, "New saver line? abc", "L"},
        {"after a prompt that fills row 1", 1, std::string(80, 'p'), 2, "abc", "L"},
        {"after a prompt that fills row 24 the rows scroll", 24, std::string(80, 'p'), 24, "abc", "L"},
        {"after a prompt on the last row", 25, "Path to BBS.EXE: ", 25, "Path to BBS.EXE: abc",
         "Path to BBS.EXE: abc"},
    };
    for (const Case& c : cases) {
        screen::Screen s = screen::make_screen(25, 80);
        screen::set_cell(s, 25, 1, 'L');
        screen::move_to(s, c.prompt_row, 1);
        screen::write_text(s, c.prompt);
        Edit edit = begin(s);
        for (const Key& key : typed("abc"))
            apply_key(edit, s, key);
        EXPECT_EQ(row_text(s, c.typed_row), c.shows) << c.name;
        EXPECT_EQ(row_text(s, 25), c.last_row) << c.name;
        EXPECT_EQ(s.row, c.typed_row) << c.name;
        EXPECT_EQ(s.col, static_cast<int>(c.shows.size()) + 1) << c.name;  // the cursor just past "abc"
    }
}

// Where the position stands once the line is done (before the line end that Enter adds): just past the
// line's last byte, or for an empty line where the prompt now stands.
TEST(LineEditor, AfterTheLineThePositionIsJustPastIt) {
    struct Place {
        int row;
        int col;
        bool waiting;
    };
    struct Case {
        const char* name;
        int rows;
        int cols;
        int prompt_row;  // the prompt is written from column 1 of this row, then the keys typed
        std::string prompt;
        std::vector<Key> keys;
        Place place;
    };
    const std::string ask = "New saver line? ", path = "Path to BBS.EXE: ", full_row(80, 'p');
    const Case cases[] = {
        {"empty, after the prompt", 25, 80, 1, ask, {}, {1, 17, false}},
        {"empty, after a prompt that fills its row", 25, 80, 1, full_row, {}, {1, 80, true}},
        {"past the last byte", 25, 80, 1, ask, typed("abc") + scan(keys::SCAN_HOME), {1, 20, false}},
        {"ending in the last column", 25, 80, 1, path, typed(std::string(63, 'd')), {1, 80, true}},
        // The rows scrolled while the line was long; the prompt moved up with them.
        {"erased after it scrolled", 25, 80, 24, path, typed(std::string(70, 'd') + "\x1b"), {23, 18, false}},
        // The last byte has scrolled off the top; the position is where the cursor shows.
        {"scrolled off a small screen", 2, 10, 1, "", typed(std::string(10, 'x')), {1, 1, false}},
    };
    for (const Case& c : cases) {
        screen::Screen s = screen::make_screen(c.rows, c.cols);
        screen::move_to(s, c.prompt_row, 1);
        screen::write_text(s, c.prompt);
        Edit edit = begin(s);
        for (const Key& key : c.keys)
            apply_key(edit, s, key);
        place_after_line(edit, s);
        EXPECT_EQ(s.row, c.place.row) << c.name;
        EXPECT_EQ(s.col, c.place.col) << c.name;
        EXPECT_EQ(s.waiting_past_end, c.place.waiting) << c.name;
    }
}

TEST(LineEditor, ALineEndingInTheLastColumnIsFollowedByTheVeryNextRow) {
    screen::Screen s = screen::make_screen(25, 80);
    screen::write_text(s, "Path to BBS.EXE: ");
    Edit edit = begin(s);
    for (int i = 0; i < 63; ++i)
        apply_key(edit, s, keys::ordinary('d'));
    finish(edit, s);
    EXPECT_EQ(s.row, 2);
    EXPECT_EQ(s.col, 1);

    // An empty answer after a prompt that filled its row: the line end advances one row only.
    screen::Screen full = screen::make_screen(25, 80);
    screen::write_text(full, std::string(80, 'p'));
    Edit empty = begin(full);
    apply_key(empty, full, keys::ordinary(keys::ENTER));
    finish(empty, full);
    EXPECT_EQ(full.row, 2);
    EXPECT_EQ(full.col, 1);
}

// At a prompt that hands Tab back, Tab types nothing and comes back as its own outcome; the caller's line
// then takes the old one's place, the point at its end and the mode kept.
TEST(LineEditor, TabHandedBackAndTheLineReplaced) {
    screen::Screen s = screen::make_screen(25, 80);
    screen::write_text(s, "Path: ");
    Edit edit = begin(s);
    edit.hands_back_tab = true;
    for (const Key& key : typed("bo") + scan(keys::SCAN_INSERT))
        ASSERT_EQ(apply_key(edit, s, key), Outcome::editing);
    EXPECT_EQ(apply_key(edit, s, keys::ordinary(keys::TAB)), Outcome::tab);
    EXPECT_EQ(edit.line, "bo");

    ASSERT_TRUE(replace_line(edit, s, "boards/"));
    EXPECT_EQ(edit.point, 7u);
    EXPECT_TRUE(edit.insert_mode);
    EXPECT_EQ(row_text(s, 1), "Path: boards/");
    EXPECT_EQ(s.col, 14);
    // Shorter again: the cells it no longer covers are blanked.
    ASSERT_TRUE(replace_line(edit, s, "b"));
    EXPECT_EQ(row_text(s, 1), "Path: b");
    // Longer than a typed line may be: refused, nothing changes.
    EXPECT_FALSE(replace_line(edit, s, std::string(LINE_LIMIT + 1, 'x')));
    EXPECT_EQ(edit.line, "b");
    EXPECT_EQ(row_text(s, 1), "Path: b");

    // Without the hand-back Tab types spaces to the next multiple of 8.
    Edit plain = begin(s);
    EXPECT_EQ(apply_key(plain, s, keys::ordinary(keys::TAB)), Outcome::editing);
    EXPECT_EQ(plain.line, std::string(8, ' '));
}

}  // namespace
}  // namespace kestrel::line_editor
