// The writing rules of the DOS text screen, on the model alone.
#include "console/screen.h"

#include <algorithm>

namespace kestrel::screen {

namespace {

constexpr unsigned char BLANK = ' ';

// Turns a position counted from 1 into an offset from 0: on 80 columns, row 2, column 3 is 80 + 2
// = 82. Nothing is checked here, so the caller must pass a position on the screen.
std::size_t index_of(const Screen& s, int row, int col) {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(s.cols) +
           static_cast<std::size_t>(col - 1);
}

// Writes at least one space, then goes on to column 9, 17 and so on: from column 9 it ends at 17.
// The row's end also stops it, or the spaces would run on into the next row.
void tab_stop(Screen& s) {
    do {
        show_byte(s, BLANK);
    } while (!s.waiting_past_end && (s.col - 1) % 8 != 0);
}

void act_on(Screen& s, unsigned char byte) {
    switch (byte) {
        case 7:
            ++s.bells;
            return;
        case 9:
            tab_stop(s);
            return;
        // Either byte makes a whole line end, so 13 followed by 10 moves down two rows.
        case 10:
        case 13:
            line_end(s);
            return;
        case 11:
            move_to(s, 1, 1);
            return;
        case 12:
            clear(s);
            return;
        case 28:
            if (!s.waiting_past_end && s.col < s.cols) ++s.col;
            return;
        case 29:
            if (s.waiting_past_end) {
                // The column still equals the width while waiting, so dropping the flag alone
                // steps back onto the last cell.
                s.waiting_past_end = false;
            } else if (s.col > 1) {
                --s.col;
            }
            return;
        case 30:
            if (s.row > 1) --s.row;
            return;
        case 31:
            if (s.row < s.rows - 1) ++s.row;
            return;
        default:
            show_byte(s, byte);
    }
}

}  // namespace

Screen make_screen(int rows, int cols) {
    Screen s;
    // With a single row, the scrolling part would be empty and scroll() would fill cells before
    // the start of the grid.
    s.rows = std::max(rows, 2);
    s.cols = std::max(cols, 1);
    s.cells.assign(static_cast<std::size_t>(s.rows) * static_cast<std::size_t>(s.cols), BLANK);
    return s;
}

unsigned char cell(const Screen& s, int row, int col) {
    return s.cells[index_of(s, row, col)];
}

void set_cell(Screen& s, int row, int col, unsigned char byte) {
    s.cells[index_of(s, row, col)] = byte;
}

void clear(Screen& s) {
    std::fill(s.cells.begin(), s.cells.end(), BLANK);
    s.cleared = true;
    move_to(s, 1, 1);
}

void scroll(Screen& s) {
    const int scrolling_rows = s.rows - 1;
    const auto first = s.cells.begin();
    const auto row_width = static_cast<std::ptrdiff_t>(s.cols);
    std::copy(first + row_width, first + row_width * scrolling_rows, first);
    std::fill(first + row_width * (scrolling_rows - 1), first + row_width * scrolling_rows, BLANK);
}

void move_to(Screen& s, int row, int col) {
    s.row = std::clamp(row, 1, s.rows);
    s.col = std::clamp(col, 1, s.cols);
    s.waiting_past_end = false;
}

void line_end(Screen& s) {
    s.waiting_past_end = false;
    s.col = 1;
    if (s.row >= s.rows - 1) {
        scroll(s);
        s.row = s.rows - 1;
    } else {
        ++s.row;
    }
}

void write_text(Screen& s, std::string_view text) {
    // Control bytes count towards the length too. At column 75 of 80 six columns are left, so
    // seven bytes start a new row.
    const std::size_t columns_left = s.waiting_past_end ? 0 : static_cast<std::size_t>(s.cols + 1 - s.col);
    if (text.size() > columns_left && (s.col != 1 || s.waiting_past_end)) line_end(s);
    for (const char byte : text)
        act_on(s, static_cast<unsigned char>(byte));
}

void show_byte(Screen& s, unsigned char byte) {
    if (s.waiting_past_end) line_end(s);
    set_cell(s, s.row, s.col, byte);
    // The column stays in range here, and the line end is put off so that filling the last cell
    // doesn't scroll by itself.
    if (s.col == s.cols) {
        s.waiting_past_end = true;
    } else {
        ++s.col;
    }
}

void tab_to(Screen& s, int column) {
    // On 80 columns, 85 becomes 5 and 160 becomes 80.
    if (column > s.cols) column = (column - 1) % s.cols + 1;
    column = std::max(column, 1);
    if (s.waiting_past_end || s.col > column) line_end(s);
    while (s.col < column)
        show_byte(s, BLANK);
}

}  // namespace kestrel::screen
