// The screen model under any sequence of operations and bytes, on screens of several sizes. After every
// operation the print position is on the screen and the last row has changed only where something was
// written on it; the plain operations are checked against what they must leave.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "fuzz_input.h"

namespace kestrel::fuzz {
namespace {

using screen::Screen;

struct Size {
    int rows;
    int cols;
};

// The usual console, a few others a terminal may have, and sizes below the least the model takes (2 by 1).
constexpr Size SIZES[] = {{25, 80}, {24, 80}, {2, 80}, {3, 7}, {10, 40}, {50, 132}, {2, 1}, {1, 0}, {-4, -9}};

enum class Op { write_text, show_byte, line_end, tab_to, move_to, clear, scroll, count };

std::vector<unsigned char> row_cells(const Screen& s, int row) {
    const auto first = s.cells.begin() + static_cast<std::ptrdiff_t>(row - 1) * s.cols;
    return {first, first + s.cols};
}

bool all_blank(const std::vector<unsigned char>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](unsigned char byte) { return byte == ' '; });
}

// Bytes that act rather than show.
bool acts(unsigned char byte) {
    return byte == 7 || (byte >= 9 && byte <= 13) || (byte >= 28 && byte <= 31);
}

// The row a line end from `row` lands on: the next, but never below the last row that scrolls.
int row_after_line_end(const Screen& s, int row) {
    return row >= s.rows - 1 ? s.rows - 1 : row + 1;
}

void check_always(const Screen& s, Size size) {
    require(s.rows == std::max(size.rows, 2) && s.cols == std::max(size.cols, 1), "the size never changes");
    require(s.cells.size() == static_cast<std::size_t>(s.rows) * static_cast<std::size_t>(s.cols),
            "one cell for every row and column");
    require(s.row >= 1 && s.row <= s.rows && s.col >= 1 && s.col <= s.cols, "the position is on the screen");
    require(!s.waiting_past_end || s.col == s.cols, "only the last column waits past the row's end");
}

// Everything but the last row moves up one, and the row above the last one comes in blank.
void check_scrolled(const Screen& before, const Screen& s) {
    for (int row = 1; row < s.rows - 1; ++row)
        require(row_cells(s, row) == row_cells(before, row + 1), "the scrolling rows move up one");
    require(all_blank(row_cells(s, s.rows - 1)), "the row above the last one comes in blank");
    require(row_cells(s, s.rows) == row_cells(before, before.rows), "the last row never scrolls");
}

// A line end: column 1 of the next row; from the last two rows the screen scrolls instead.
void check_line_end(const Screen& before, const Screen& s) {
    require(s.row == row_after_line_end(before, before.row) && s.col == 1 && !s.waiting_past_end,
            "a line end goes to column 1 of the next row");
    if (before.row >= before.rows - 1) {
        check_scrolled(before, s);
    } else {
        require(s.cells == before.cells, "a line end above the last two rows writes nothing");
    }
}

void check_show_byte(const Screen& before, const Screen& s, unsigned char byte) {
    const int row = before.waiting_past_end ? row_after_line_end(before, before.row) : before.row;
    const int col = before.waiting_past_end ? 1 : before.col;
    require(screen::cell(s, row, col) == byte, "the byte shows at the print position");
    require(s.row == row && s.col == std::min(col + 1, s.cols) && s.waiting_past_end == (col == s.cols),
            "a shown byte moves the position one column on, or waits past the row's end");
}

// A text of bytes that all show, short enough for one row: where it starts and where it leaves the position.
void check_short_text(const Screen& before, const Screen& s, std::string_view text) {
    if (text.empty()) {
        require(s.cells == before.cells && s.row == before.row && s.col == before.col &&
                    s.waiting_past_end == before.waiting_past_end,
                "an empty text changes nothing");
        return;
    }
    const std::size_t left =
        before.waiting_past_end ? 0 : static_cast<std::size_t>(before.cols + 1 - before.col);
    const bool fits = text.size() <= left;
    const int row = fits ? before.row : row_after_line_end(before, before.row);
    const int col = fits ? before.col : 1;
    const std::vector<unsigned char> shown = row_cells(s, row);
    require(std::equal(text.begin(), text.end(), shown.begin() + (col - 1),
                       [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }),
            "a text that fits its row shows there, or from column 1 of the next row");
    const int last = col + static_cast<int>(text.size()) - 1;
    require(s.row == row && s.col == std::min(last + 1, s.cols) && s.waiting_past_end == (last == s.cols),
            "the position follows the text's last byte");
}

void check_tab_to(const Screen& before, const Screen& s, int column) {
    const int target = column > s.cols ? (column - 1) % s.cols + 1 : std::max(column, 1);
    const bool past = before.waiting_past_end || before.col > target;
    const int row = past ? row_after_line_end(before, before.row) : before.row;
    const int from = past ? 1 : before.col;
    require(s.row == row && s.col == target && !s.waiting_past_end, "tab_to stops at its column");
    for (int col = from; col < target; ++col)
        require(screen::cell(s, row, col) == ' ', "tab_to writes spaces over what it passes");
}

// The last row changes only under writing that starts on it (each cell then holds what was written there),
// and a clear blanks it.
void check_last_row(const Screen& before, const Screen& s, Op op, std::string_view text, unsigned char byte) {
    const std::vector<unsigned char> was = row_cells(before, before.rows);
    const std::vector<unsigned char> now = row_cells(s, s.rows);
    const bool clears =
        op == Op::clear || (op == Op::write_text && text.find('\x0c') != std::string_view::npos);
    if (clears) {
        require(all_blank(now), "a clear blanks the last row too");
        return;
    }
    const bool writes_there = (op == Op::write_text || op == Op::show_byte || op == Op::tab_to) &&
                              before.row == before.rows && !before.waiting_past_end;
    if (!writes_there) {
        require(now == was, "the last row changes only where something is written on it");
        return;
    }
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i] == was[i]) continue;
        // A tab writes spaces; every other written byte is one of the text's own.
        const bool written = op == Op::write_text
                                 ? text.find(static_cast<char>(now[i])) != std::string_view::npos ||
                                       (now[i] == ' ' && text.find('\t') != std::string_view::npos)
                             : op == Op::show_byte ? now[i] == byte
                                                   : now[i] == ' ';
        require(written, "a changed cell of the last row holds a byte that was written");
    }
}

void run(Input& in) {
    const Size size = SIZES[take_byte(in) % std::size(SIZES)];
    Screen s = screen::make_screen(size.rows, size.cols);
    check_always(s, size);
    require(all_blank(s.cells), "a new screen is blank");
    while (!at_end(in)) {
        const Screen before = s;
        const auto op = static_cast<Op>(take_byte(in) % static_cast<int>(Op::count));
        std::string_view text;
        unsigned char byte = 0;
        switch (op) {
            case Op::write_text:
                text = take_bytes(in, take_byte(in));
                screen::write_text(s, text);
                if (text.size() <= static_cast<std::size_t>(s.cols) &&
                    std::none_of(text.begin(), text.end(),
                                 [](char b) { return acts(static_cast<unsigned char>(b)); }))
                    check_short_text(before, s, text);
                break;
            case Op::show_byte:
                byte = take_byte(in);
                screen::show_byte(s, byte);
                check_show_byte(before, s, byte);
                break;
            case Op::line_end:
                screen::line_end(s);
                check_line_end(before, s);
                break;
            case Op::tab_to: {
                const int column = take_number(in);
                screen::tab_to(s, column);
                check_tab_to(before, s, column);
                break;
            }
            case Op::move_to: {
                const int row = take_number(in);
                const int col = take_number(in);
                screen::move_to(s, row, col);
                require(s.row == std::clamp(row, 1, s.rows) && s.col == std::clamp(col, 1, s.cols) &&
                            !s.waiting_past_end && s.cells == before.cells,
                        "move_to moves the position onto the screen and writes nothing");
                break;
            }
            case Op::clear:
                screen::clear(s);
                require(all_blank(s.cells) && s.row == 1 && s.col == 1 && !s.waiting_past_end && s.cleared,
                        "a clear blanks everything and goes home");
                break;
            case Op::scroll:
                screen::scroll(s);
                check_scrolled(before, s);
                require(s.row == before.row && s.col == before.col &&
                            s.waiting_past_end == before.waiting_past_end,
                        "a scroll keeps the position");
                break;
            case Op::count:
                break;
        }
        check_always(s, size);
        check_last_row(before, s, op, text, byte);
    }
}

}  // namespace
}  // namespace kestrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kestrel::fuzz::Input in{data, size};
    kestrel::fuzz::run(in);
    return 0;
}
