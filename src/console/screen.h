// The text screen as the program sees it: a grid of code page 437 bytes, the print position and the writing
// rules of a DOS text console. Plain data and free functions; nothing here touches a terminal, so tests drive
// it directly and the terminal layer only draws what changed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrel::screen {

// Rows and columns count from 1 at the top left. The last row never scrolls; rows 1 to rows-1 do.
struct Screen {
    int rows = 25;
    int cols = 80;
    std::vector<unsigned char> cells;  // rows * cols code page 437 bytes, row by row; blank is a space
    int row = 1;                       // the print position
    int col = 1;
    // Set after a byte was shown in the last column: the position then waits past the row's end, and the
    // next shown byte first makes a line end (the phantom column).
    bool waiting_past_end = false;
    int bells = 0;         // bells rung that the terminal has not sounded yet
    bool cleared = false;  // cleared whole since the terminal last drew it
};

Screen make_screen(int rows, int cols);

unsigned char cell(const Screen& s, int row, int col);
void set_cell(Screen& s, int row, int col, unsigned char byte);

// All cells blank, position row 1, column 1.
void clear(Screen& s);

// Rows 1 to rows-1 move up one and the row above the last one becomes blank; the last row stays.
void scroll(Screen& s);

// Moves the print position, kept on the screen; writes nothing.
void move_to(Screen& s, int row, int col);

// Column 1 of the next row; on the last two rows, rows 1 to rows-1 scroll up one and the position stays on
// row rows-1. From the position waiting past the row's end it advances one row only.
void line_end(Screen& s);

// Writes the bytes by the writing rules: a text longer than what is left of the row starts with a line end
// (unless at column 1); control bytes 7, 9, 10, 11, 12, 13, 28, 29, 30 and 31 act; every other byte shows.
void write_text(Screen& s, std::string_view text);

// Shows one byte at the print position as a character, whatever its value.
void show_byte(Screen& s, unsigned char byte);

// Spaces until the position is at `column`; a line end first when it is already past it. A column beyond the
// width counts modulo the width.
void tab_to(Screen& s, int column);

}  // namespace kestrel::screen
