// Frames to terminal bytes: the sequences listed in renderer.h, each chosen where it is the shortest way.
#include "console/renderer.h"

#include <algorithm>
#include <string_view>

#include "console/cp437.h"

namespace kestrel::renderer {

namespace {

constexpr const char* HIDE_CURSOR = "\x1b[?25l";
constexpr const char* ERASE_SCREEN = "\x1b[2J";
constexpr std::string_view ERASE_TO_ROW_END = "\x1b[K";
constexpr const char* UNDERLINE_CURSOR = "\x1b[4 q";
constexpr const char* BLOCK_CURSOR = "\x1b[2 q";
constexpr const char* OWN_CURSOR = "\x1b[0 q";
constexpr const char* LINUX_UNDERLINE_CURSOR = "\x1b[?2c";
constexpr const char* LINUX_BLOCK_CURSOR = "\x1b[?6c";
constexpr const char* LINUX_OWN_CURSOR = "\x1b[?0c";

// The rows and columns of the frame that the terminal can show.
int shown_rows(const Terminal& t) {
    return t.view_rows > 0 ? std::min(t.rows, t.view_rows) : t.rows;
}
int shown_cols(const Terminal& t) {
    return t.view_cols > 0 ? std::min(t.cols, t.view_cols) : t.cols;
}

std::size_t row_base(const Terminal& t, int row) {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(t.cols);
}

void append_glyph(std::string& out, const Terminal& t, unsigned char byte) {
    if (t.glyphs != nullptr) {
        out += (*t.glyphs)[byte];
    } else {
        out += cp437::stand_in(byte);
    }
}

// A control sequence. Built by appending: GCC 12 warns falsely (-Wrestrict) on a literal added to a temporary
// string at -O3.
std::string sequence(std::string_view parameters, char final) {
    std::string text = "\x1b[";
    text += parameters;
    text += final;
    return text;
}

std::string relative(int count, char final) {
    return sequence(count == 1 ? std::string() : std::to_string(count), final);
}

std::string joined(std::string_view first, std::string_view second, std::string_view third = {}) {
    std::string text(first);
    text += second;
    text += third;
    return text;
}

// What the frame asks one row to show, while its cells are drawn: the cells shown, with the frame's runs over
// them. Rows the frame does not touch show what they show already.
using RowCells = std::vector<unsigned char>;

// Along one row, from column `from` (not past the end) to `to`; `wanted` is the row being drawn, none when it
// shows what it is to show.
std::string along_row(const Terminal& t, int row, int from, int to, const RowCells* wanted) {
    if (to == from) return {};
    if (to < from) return relative(from - to, 'D');
    const std::string jump = relative(to - from, 'C');
    std::string passing;
    const std::size_t base = row_base(t, row);
    for (int c = from; c < to && passing.size() <= jump.size(); ++c) {
        const unsigned char cell = wanted != nullptr ? (*wanted)[c - 1] : t.shown[base + c - 1];
        if (cell != t.shown[base + c - 1]) return jump;
        append_glyph(passing, t, cell);
    }
    return passing.size() <= jump.size() ? passing : jump;
}

// Moves the terminal's cursor the shortest way: a cursor position, or from where the cursor is, the cells it
// passes written again, a carriage return and line feeds, or a relative move. The cursor may wait past the
// last column after a write there (column cols + 1); only a carriage return is sure from there.
void append_move(std::string& out, Terminal& t, int row, int col, const RowCells* wanted = nullptr) {
    if (t.cursor_row == row && t.cursor_col == col) return;
    std::string best =
        sequence(col == 1 ? std::to_string(row) : joined(std::to_string(row), ";", std::to_string(col)), 'H');
    const auto consider = [&best](std::string way) {
        if (way.size() < best.size()) best = std::move(way);
    };
    if (t.cursor_row > 0) {
        // Line feeds below the last row would scroll; the rows moved down to are never past it.
        if (row >= t.cursor_row && row - t.cursor_row <= 3) {
            const std::string down(static_cast<std::size_t>(row - t.cursor_row), '\n');
            consider(joined(row > t.cursor_row && t.newline_returns ? "" : "\r", down,
                            along_row(t, row, 1, col, wanted)));
        }
        if (row < t.cursor_row)
            consider(joined("\r", relative(t.cursor_row - row, 'A'), along_row(t, row, 1, col, wanted)));
        if (t.cursor_col <= shown_cols(t)) {
            const std::string vertical = row < t.cursor_row   ? relative(t.cursor_row - row, 'A')
                                         : row > t.cursor_row ? relative(row - t.cursor_row, 'B')
                                                              : std::string();
            consider(joined(vertical, along_row(t, row, t.cursor_col, col, wanted)));
        }
    }
    out += best;
    t.cursor_row = row;
    t.cursor_col = col;
}

// The wanted row is blank from `col` on for `blanks` cells (to its end, or up to a cell that is not blank),
// and erasing them costs fewer bytes than writing spaces over those of them that changed.
bool worth_erasing(const Terminal& t, const RowCells& wanted, std::size_t base, int col, int& blanks,
                   bool& to_row_end) {
    blanks = 0;
    int changed_span = 0;
    const int cols = shown_cols(t);
    while (col + blanks <= cols && wanted[col + blanks - 1] == ' ') {
        if (t.shown[base + col + blanks - 1] != ' ') changed_span = blanks + 1;
        ++blanks;
    }
    to_row_end = col + blanks > cols;
    const std::size_t erase = to_row_end ? ERASE_TO_ROW_END.size() : relative(blanks, 'X').size();
    return static_cast<int>(erase) < changed_span;
}

// The row as the frame's runs leave it; none when they touch it nowhere.
std::optional<RowCells> wanted_row(const Terminal& t, const presentation::Frame& frame, int row) {
    std::optional<RowCells> wanted;
    for (const presentation::Run& run : frame.runs) {
        if (run.row != row || run.col < 1) continue;
        const std::size_t base = row_base(t, row);
        if (!wanted)
            wanted.emplace(t.shown.begin() + static_cast<std::ptrdiff_t>(base),
                           t.shown.begin() + static_cast<std::ptrdiff_t>(base) + t.cols);
        for (int c = run.col; c <= t.cols && c - run.col < std::ssize(run.cells); ++c)
            (*wanted)[c - 1] = static_cast<unsigned char>(run.cells[c - run.col]);
    }
    return wanted;
}

// The changed cells, row by row: only the rows the frame's runs touch. A run of blanks goes out as an erase
// when that is shorter; a short run of unchanged cells between two changes is sent again rather than jumped
// over.
void append_changed_cells(std::string& out, Terminal& t, const presentation::Frame& frame) {
    constexpr int WORTH_A_JUMP = 6;
    const int cols = shown_cols(t);
    for (int row = 1; row <= shown_rows(t); ++row) {
        const std::optional<RowCells> touched = wanted_row(t, frame, row);
        if (!touched) continue;
        const RowCells& wanted = *touched;
        const std::size_t base = row_base(t, row);
        int col = 1;
        while (col <= cols) {
            if (wanted[col - 1] == t.shown[base + col - 1]) {
                ++col;
                continue;
            }
            int blanks = 0;
            bool to_row_end = false;
            if (worth_erasing(t, wanted, base, col, blanks, to_row_end)) {
                append_move(out, t, row, col, &wanted);
                out += to_row_end ? std::string(ERASE_TO_ROW_END) : relative(blanks, 'X');
                std::fill_n(t.shown.begin() + static_cast<std::ptrdiff_t>(base) + col - 1, blanks, ' ');
                col += blanks;
                continue;
            }
            int last = col;  // the last changed cell of this run
            for (int next = col + 1; next <= cols && next - last <= WORTH_A_JUMP; ++next) {
                if (wanted[next - 1] == t.shown[base + next - 1]) continue;
                if (worth_erasing(t, wanted, base, next, blanks, to_row_end)) break;
                last = next;
            }
            append_move(out, t, row, col, &wanted);
            for (int c = col; c <= last; ++c) {
                append_glyph(out, t, wanted[c - 1]);
                t.shown[base + c - 1] = wanted[c - 1];
            }
            t.cursor_col = last + 1;  // cols + 1: waiting for a wrap that never comes
            col = last + 1;
        }
    }
}

const char* shape_sequence(ShapeForm form, presentation::CursorShape shape) {
    const bool block = shape == presentation::CursorShape::block;
    if (form == ShapeForm::linux_console) return block ? LINUX_BLOCK_CURSOR : LINUX_UNDERLINE_CURSOR;
    return block ? BLOCK_CURSOR : UNDERLINE_CURSOR;
}

// The cursor as the frame asks for it: at the print position, in its shape, and shown; or hidden. A hidden
// cursor keeps the shape it had, so that a wait between two prompts sends nothing for it.
void append_cursor(std::string& out, Terminal& t, const presentation::Frame& frame) {
    if (frame.cursor_visible) {
        append_move(out, t, std::clamp(frame.cursor_row, 1, shown_rows(t)),
                    std::clamp(frame.cursor_col, 1, shown_cols(t)));
        if (t.shape_shown != frame.cursor_shape) out += shape_sequence(t.shape_form, frame.cursor_shape);
        t.shape_shown = frame.cursor_shape;
        if (!t.cursor_shown) out += SHOW_CURSOR;
        t.cursor_shown = true;
    } else if (t.cursor_shown) {
        out += HIDE_CURSOR;
        t.cursor_shown = false;
    }
}

// The frame's size: a new one leaves what the terminal shows unknown.
void take_size(Terminal& t, const presentation::Frame& frame) {
    const int rows = std::max(frame.rows, 1);
    const int cols = std::max(frame.cols, 1);
    if (rows != t.rows || cols != t.cols) {
        t.rows = rows;
        t.cols = cols;
        forget(t);
    }
}

}  // namespace

const char* own_shape(ShapeForm form) {
    return form == ShapeForm::linux_console ? LINUX_OWN_CURSOR : OWN_CURSOR;
}

std::string cursor_style(int style) {
    return "\x1b[" + std::to_string(style) + " q";
}

void forget(Terminal& t) {
    t.shown_known = false;
    t.cursor_row = 0;
    t.cursor_col = 0;
}

std::string render(Terminal& t, const presentation::Frame& frame) {
    take_size(t, frame);
    std::string cells;
    if (!t.shown_known ||
        (frame.cleared && std::count(t.shown.begin(), t.shown.end(), ' ') != std::ssize(t.shown))) {
        cells += ERASE_SCREEN;
        t.shown.assign(static_cast<std::size_t>(t.rows) * static_cast<std::size_t>(t.cols), ' ');
        t.shown_known = true;
    }
    append_changed_cells(cells, t, frame);
    // A cursor that stays shown is not hidden while the cells are drawn: the few cells of an update go out in
    // one write, and hiding would cost more bytes than the update itself.
    std::string out = t.cursor_shown && !frame.cursor_visible ? HIDE_CURSOR : "";
    if (!out.empty()) t.cursor_shown = false;
    out += cells;
    out.append(static_cast<std::size_t>(std::max(frame.bells, 0)), '\a');
    append_cursor(out, t, frame);
    return out;
}

}  // namespace kestrel::renderer
