/*
 * Writes bytes to a grid of cells in memory and checks where the writing position ends and what
 * the rows then hold. Rows and columns count from 1. The position is a row, a column and a flag
 * for waiting past the last column, and writing, tabs, line ends and clearing all act on these
 * together with the cells. A test makes a screen, places the position, acts, then reads the cells
 * back. The last row stays out of scrolling.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel::screen {
namespace {

// Trailing blanks are cut, so expected rows need no padding, but blanks written at the end of a
// row can't be told from untouched cells. For an all-blank row find_last_not_of gives npos, and
// adding 1 wraps to 0, which yields "".
std::string row_text(const Screen& s, int row) {
    std::string text;
    for (int col = 1; col <= s.cols; ++col)
        text += static_cast<char>(cell(s, row, col));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Column 80 alone is ambiguous: with `waiting` false the next byte goes into that cell, with it
// true the cell is already filled and the next byte belongs to the following row.
struct Place {
    int row;
    int col;
    bool waiting;
};

// One text written from a given position: where the position ends and what the start row then shows.
struct WriteCase {
    const char* name;
    Place from;
    std::string text;
    Place to;
    int row;  // the row checked
    std::string shows;
};

// The whole length of a text decides whether it starts on the next row, before a byte is shown. At
// column 79 two cells are left, so the three bytes of "XYZ" start on row 2. At column 75 six are
// left, and "AB" with five control bytes counts as seven; on row 2 the position then goes from 3
// right to 6 and left to 4.
const WriteCase WRITES[] = {
    {"fits", {1, 1, false}, "ABC", {1, 4, false}, 1, "ABC"},
    {"ends in the last column and waits",
     {1, 78, false},
     "XYZ",
     {1, 80, true},
     1,
     std::string(77, ' ') + "XYZ"},
    {"too long for the rest starts on the next row", {1, 79, false}, "XYZ", {2, 4, false}, 2, "XYZ"},
    {"too long at column 1 wraps", {1, 1, false}, std::string(81, 'w'), {2, 2, false}, 2, "w"},
    {"a byte after the wait wraps once", {1, 80, true}, "Q", {2, 2, false}, 2, "Q"},
    {"control bytes count for the length", {1, 75, false}, "AB\x1c\x1c\x1c\x1d\x1d", {2, 4, false}, 2, "AB"},
    {"bell shows nothing", {3, 1, false}, "A\aB", {3, 3, false}, 3, "AB"},
    {"tab to the next stop", {1, 3, false}, "\tX", {1, 10, false}, 1, "        X"},
    {"tab at a stop moves a whole stop", {1, 9, false}, "\tX", {1, 18, false}, 1, std::string(16, ' ') + "X"},
    {"CR and LF are line ends", {5, 5, false}, "A\rB\nC", {7, 2, false}, 7, "C"},
    {"byte 11 goes home", {5, 5, false}, "\x0bQ", {1, 2, false}, 1, "Q"},
    {"byte 12 clears",
     {5, 5, false},
     "A\x0c"
     "B",
     {1, 2, false},
     5,
     ""},
    {"28 and 29 move right and left",
     {1, 1, false},
     "A\x1c"
     "B\x1d\x1d"
     "C",
     {1, 3, false},
     1,
     "ACB"},
    {"29 from the wait goes back to the last column",
     {1, 1, false},
     std::string(80, 'a') + "\x1d"
                            "b",
     {1, 80, true},
     1,
     std::string(79, 'a') + "b"},
    {"even a control byte after the wait starts the next row", {1, 80, true}, "\x1d", {2, 1, false}, 1, ""},
    {"30 goes up, none on row 1",
     {2, 4, false},
     "\x1e\x1e"
     "U",
     {1, 5, false},
     1,
     "   U"},
    {"31 goes down, none on row 24",
     {23, 1, false},
     "\x1f\x1f\x1f"
     "D",
     {24, 2, false},
     24,
     "D"},
    {"31 does nothing on row 25",
     {25, 1, false},
     "\x1f"
     "D",
     {25, 2, false},
     25,
     "D"},
    {"other control bytes show", {1, 1, false}, "\x01\x1b\x7f", {1, 4, false}, 1, "\x01\x1b\x7f"},
};

TEST(Screen, WritingRules) {
    for (const WriteCase& c : WRITES) {
        Screen s = make_screen(25, 80);
        move_to(s, c.from.row, c.from.col);
        // Set after move_to, so that the case's flag holds whatever move_to does with it.
        s.waiting_past_end = c.from.waiting;
        write_text(s, c.text);
        EXPECT_EQ(s.row, c.to.row) << c.name;
        EXPECT_EQ(s.col, c.to.col) << c.name;
        EXPECT_EQ(s.waiting_past_end, c.to.waiting) << c.name;
        EXPECT_EQ(row_text(s, c.row), c.shows) << c.name;
    }
}

TEST(Screen, ByteAfterTheWaitStartsTheNextRowAndALineEndThereAdvancesOnce) {
    Screen s = make_screen(25, 80);
    write_text(s, std::string(80, 'a'));
    EXPECT_TRUE(s.waiting_past_end);
    // The 80 bytes filled row 1 and left the position waiting there. The line end uses up that
    // wait and goes to row 2, not 3.
    line_end(s);
    EXPECT_EQ(s.row, 2);
    EXPECT_EQ(s.col, 1);

    move_to(s, 5, 80);
    show_byte(s, 'x');
    show_byte(s, 'y');
    EXPECT_EQ(row_text(s, 6), "y");
    EXPECT_EQ(s.col, 2);
}

TEST(Screen, LineEndsOnTheLastTwoRowsScrollAllButTheLastRow) {
    for (const int from_row : {24, 25}) {
        Screen s = make_screen(25, 80);
        // Labels the rows A to Y in column 1, so each row can be followed: after the scroll B is
        // on row 1, X has moved from row 24 to 23, and row 24 is blank.
        for (int row = 1; row <= 25; ++row)
            set_cell(s, row, 1, static_cast<unsigned char>('A' + row - 1));
        move_to(s, from_row, 7);
        line_end(s);
        EXPECT_EQ(s.row, 24) << from_row;
        EXPECT_EQ(s.col, 1) << from_row;
        EXPECT_EQ(row_text(s, 1), "B") << from_row;
        EXPECT_EQ(row_text(s, 23), "X") << from_row;
        EXPECT_EQ(row_text(s, 24), "") << from_row;
        EXPECT_EQ(row_text(s, 25), "Y") << from_row;  // the last row never moves
    }
}

TEST(Screen, FillingRow24ToItsEndAndWritingOnScrolls) {
    Screen s = make_screen(25, 80);
    set_cell(s, 1, 1, 'T');
    move_to(s, 24, 80);
    // Two calls on purpose: "EN" in one would be too long for the single cell left and would start
    // on the next row whole. Here E fills the cell and waits, and only N scrolls, which takes the
    // T off row 1.
    write_text(s, "E");
    write_text(s, "N");
    EXPECT_EQ(row_text(s, 23), std::string(79, ' ') + "E");
    EXPECT_EQ(row_text(s, 24), "N");
    EXPECT_EQ(row_text(s, 1), "");
}

TEST(Screen, TabTo) {
    struct Case {
        Place from;
        int column;
        Place to;
    };
    // The column wraps at the width: 124 - 80 = 44, 81 becomes 1, and 0 also ends at column 1.
    const Case cases[] = {
        {{1, 1, false}, 44, {1, 44, false}},  {{1, 44, false}, 44, {1, 44, false}},  // already there: nothing
        {{1, 50, false}, 44, {2, 44, false}},  // past it: a line end first
        {{1, 80, true}, 80, {2, 80, false}},   // waiting past the end is past every column
        {{1, 1, false}, 81, {1, 1, false}},    // beyond the width counts modulo the width
        {{1, 1, false}, 124, {1, 44, false}}, {{1, 1, false}, 0, {1, 1, false}},
    };
    for (const Case& c : cases) {
        Screen s = make_screen(25, 80);
        move_to(s, c.from.row, c.from.col);
        s.waiting_past_end = c.from.waiting;
        set_cell(s, c.from.row, 1, 'K');
        tab_to(s, c.column);
        EXPECT_EQ(s.row, c.to.row) << c.column;
        EXPECT_EQ(s.col, c.to.col) << c.column;
        EXPECT_EQ(s.waiting_past_end, c.to.waiting) << c.column;
    }
    // The spaces are written: tab_to blanks what it passes over.
    Screen s = make_screen(25, 80);
    write_text(s, "OLD TEXT");
    move_to(s, 1, 1);
    // Four blanks go over columns 1 to 4, "OLD " with its space, and the text from column 5 on
    // stays.
    tab_to(s, 5);
    EXPECT_EQ(row_text(s, 1), "    TEXT");
}

TEST(Screen, OtherSizesUseTheirWidthAndLastRow) {
    Screen s = make_screen(10, 40);
    write_text(s, std::string(40, 'a'));
    EXPECT_TRUE(s.waiting_past_end);
    move_to(s, 10, 1);
    // With 10 rows, row 9 is the lowest that scrolls, so a line end on row 10 lands there, and
    // byte 31 goes no further down.
    line_end(s);
    EXPECT_EQ(s.row, 9);
    write_text(s, "\x1f\x1f");
    EXPECT_EQ(s.row, 9);
}

TEST(Screen, ClearBlanksAllAndGoesHome) {
    Screen s = make_screen(25, 80);
    move_to(s, 25, 80);
    // Filling the last cell leaves the position waiting, so clear() has a flag to reset as well as
    // a position.
    write_text(s, "Z");
    clear(s);
    EXPECT_EQ(row_text(s, 25), "");
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.col, 1);
    EXPECT_FALSE(s.waiting_past_end);
    EXPECT_TRUE(s.cleared);
}

}  // namespace
}  // namespace kestrel::screen
