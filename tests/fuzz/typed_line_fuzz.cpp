// Typing a line at a prompt: any bytes from the terminal, in reads of any size and with or without the quiet
// that settles an Esc, decoded into keys and applied to the line as read_line does. The prompt stands at
// varied places, the last two rows included. Checked after every key: the key's form, the line's limit, the
// editing point, the line as the screen shows it, the cursor, and the last row; and once a line made by
// typing alone is ended, the screen must be what showing its bytes one by one would have made. Pasted text
// (between the terminal's paste marks) is taken as read_line takes it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "fuzz_input.h"

namespace kestrel::fuzz {
namespace {

using line_editor::Edit;
using line_editor::Outcome;
using screen::Screen;

struct Size {
    int rows;
    int cols;
};

constexpr Size SIZES[] = {{25, 80}, {24, 80}, {25, 40}, {5, 20}, {2, 10}, {3, 1}};

// A line being typed, and what it is checked against.
struct Typing {
    Edit edit;
    Screen shadow;  // the same bytes shown one by one, while the line grows only at its end
    bool shadowed = true;
    bool above_last_row;                  // the prompt left the position above the last row
    std::vector<unsigned char> last_row;  // as it was when typing began
};

std::vector<unsigned char> row_cells(const Screen& s, int row) {
    const auto first = s.cells.begin() + static_cast<std::ptrdiff_t>(row - 1) * s.cols;
    return {first, first + s.cols};
}

long cell_count(const Screen& s) {
    return static_cast<long>(s.rows) * s.cols;
}

// The screen with every row marked by its own letter, so that a scroll or a stray write shows.
Screen marked_screen(Size size) {
    Screen s = screen::make_screen(size.rows, size.cols);
    for (int row = 1; row <= s.rows; ++row) {
        for (int col = 1; col <= s.cols; ++col)
            screen::set_cell(s, row, col, static_cast<unsigned char>('a' + (row - 1) % 26));
    }
    return s;
}

Typing begin_typing(const Screen& s) {
    return {line_editor::begin(s), s, true, s.row < s.rows, row_cells(s, s.rows)};
}

void check_position(const Screen& s) {
    require(s.row >= 1 && s.row <= s.rows && s.col >= 1 && s.col <= s.cols, "the position is on the screen");
    require(!s.waiting_past_end || s.col == s.cols, "only the last column waits past the row's end");
}

// Zero, the unmapped scan code and one whole character in UTF-8 after it.
bool carries_character(const keys::Key& key) {
    if (key.size() <= 2 || key[0] != '\0' || static_cast<unsigned char>(key[1]) != keys::SCAN_UNMAPPED)
        return false;
    const cp437::Utf8Character character = cp437::next_utf8(key, 2);
    return character.code_point && character.length == key.size() - 2;
}

void check_key(const keys::Key& key) {
    require((key.size() == 1 && key[0] != '\0') || keys::is_extended(key) || carries_character(key),
            "a key is one byte, or zero and a scan code, or an unmapped key with its character");
}

void check_outcome(const keys::Key& key, Outcome outcome, const Edit& was, const Edit& edit) {
    const bool enter = key == keys::ordinary(keys::ENTER);
    const bool breaks = key == keys::ordinary(keys::CTRL_C) || key == keys::extended(keys::SCAN_BREAK);
    require((outcome == Outcome::finished) == enter, "Enter, and only Enter, ends the line");
    require((outcome == Outcome::broken) == breaks, "Ctrl-C and Ctrl-Break, and only they, break off");
    if (outcome == Outcome::refused) {
        require(edit.line == was.line && edit.point == was.point, "a refused key changes nothing");
    }
}

void check_line_on_screen(const Typing& typing, const Screen& s, std::size_t drawn_before) {
    const Edit& edit = typing.edit;
    require(edit.line.size() <= line_editor::LINE_LIMIT, "the line never holds more than 255 bytes");
    require(edit.point <= edit.line.size(), "the editing point lies within the line");
    check_position(s);
    require(s.cells.size() == static_cast<std::size_t>(cell_count(s)), "one cell for every row and column");
    for (std::size_t i = 0; i < std::max(edit.line.size(), drawn_before); ++i) {
        const long index = edit.start + static_cast<long>(i);
        if (index < 0 || index >= cell_count(s)) continue;
        const auto shown = s.cells[static_cast<std::size_t>(index)];
        require(shown == (i < edit.line.size() ? static_cast<unsigned char>(edit.line[i]) : ' '),
                "the screen shows the line, and blanks what it no longer covers");
    }
    const long cursor = edit.start + static_cast<long>(edit.point);
    if (cursor >= 0 && cursor < cell_count(s)) {
        require(static_cast<long>(s.row - 1) * s.cols + (s.col - 1) == cursor,
                "the cursor is at the editing point");
    }
    if (typing.above_last_row) {
        require(row_cells(s, s.rows) == typing.last_row, "a line typed above the last row never touches it");
    }
}

// Follows the line on the shadow screen while it only grows at its end; any other edit ends the comparison.
void follow(Typing& typing, const Edit& was) {
    const Edit& edit = typing.edit;
    if (!typing.shadowed || (edit.line == was.line && edit.point == was.point)) return;
    const bool appended = was.point == was.line.size() && edit.point == edit.line.size() &&
                          edit.line.compare(0, was.line.size(), was.line) == 0;
    if (!appended) {
        typing.shadowed = false;
        return;
    }
    for (std::size_t i = was.line.size(); i < edit.line.size(); ++i)
        screen::show_byte(typing.shadow, static_cast<unsigned char>(edit.line[i]));
}

struct Place {
    int row;
    int col;
    bool waiting;
};

// Where the position must stand after the line: just past its last byte, or, for an empty line, where the
// prompt left it, wherever the rows have moved it since. None when that has scrolled off the screen, or lies
// past the screen's end on the last row.
std::optional<Place> place_after(const Edit& edit, const Screen& s) {
    if (edit.line.empty() && !edit.prompt_waiting) {
        if (edit.start < 0 || edit.start >= cell_count(s)) return std::nullopt;
        return Place{static_cast<int>(edit.start / s.cols) + 1, static_cast<int>(edit.start % s.cols) + 1,
                     false};
    }
    const long last = edit.start + static_cast<long>(edit.line.size()) - 1;  // the last byte, or the prompt's
    if (last < 0 || last >= cell_count(s)) return std::nullopt;
    const int col = static_cast<int>(last % s.cols) + 1;
    return Place{static_cast<int>(last / s.cols) + 1, col == s.cols ? col : col + 1, col == s.cols};
}

// Ends the line as read_line does: Enter puts a line end after it; a break leaves the position past its last
// byte and shows "*Break*" on a line of its own.
void end_line(Typing& typing, Screen& s, Outcome outcome) {
    const auto show_break = [](Screen& screen) {
        screen::write_text(screen, "*Break*");
        screen::line_end(screen);
    };
    Screen placed = s;
    line_editor::place_after_line(typing.edit, placed);
    check_position(placed);
    if (const auto place = place_after(typing.edit, s)) {
        require(
            placed.row == place->row && placed.col == place->col && placed.waiting_past_end == place->waiting,
            "the position after the line is just past its last byte, or the prompt's when it is empty");
    }
    if (outcome == Outcome::finished) {
        line_editor::finish(typing.edit, s);
    } else {
        s = placed;
        show_break(s);
    }
    check_position(s);
    if (!typing.shadowed || !typing.above_last_row) return;
    if (outcome == Outcome::finished) {
        screen::line_end(typing.shadow);
    } else {
        show_break(typing.shadow);
    }
    require(s.cells == typing.shadow.cells, "a typed line ends as its bytes shown one by one would");
    require(s.row == typing.shadow.row && s.col == typing.shadow.col &&
                s.waiting_past_end == typing.shadow.waiting_past_end,
            "after a typed line the position is where showing its bytes would leave it");
}

void apply(Typing& typing, Screen& s, const keys::Key& key) {
    check_key(key);
    const Edit was = typing.edit;
    const Outcome outcome = line_editor::apply_key(typing.edit, s, key);
    check_outcome(key, outcome, was, typing.edit);
    check_line_on_screen(typing, s, was.drawn);
    follow(typing, was);
    if (outcome == Outcome::finished || outcome == Outcome::broken) {
        end_line(typing, s, outcome);
        typing = begin_typing(s);  // the next prompt's line starts where this one left the position
    }
}

// A pasted key types as its key would, as read_line takes it; it is never a line end or another control key.
keys::Key as_read_line_takes(const keys::Key& key) {
    if (!keys::is_pasted(key)) return key;
    const keys::Key typed = keys::as_typed(key);
    const auto byte = static_cast<unsigned char>(typed[0]);
    require((typed.size() == 1 && byte >= 32 && byte != 127) ||
                typed == keys::extended(keys::SCAN_UNMAPPED) || carries_character(typed),
            "a pasted key is a character");
    return typed;
}

void take_keys(keys::Decoder& decoder, Typing& typing, Screen& s, int quiet_ms) {
    while (const auto key = keys::take_key(decoder, quiet_ms))
        apply(typing, s, as_read_line_takes(*key));
    // A piece of a paste's end mark outlasts the quiet of a lone Esc: it waits with the paste, whose own
    // bound drops it.
    constexpr std::string_view PASTE_END = "\x1b[201~";
    const bool end_mark_piece = decoder.in_paste && PASTE_END.starts_with(decoder.pending);
    require(decoder.pending.empty() || end_mark_piece ||
                (quiet_ms < keys::ESC_QUIET_MS && keys::waits_for_more(decoder)),
            "what the decoder keeps back is an unfinished sequence, and quiet settles it");
    require(decoder.pending.size() <= 64, "an unfinished sequence is short");
}

void run(Input& in) {
    const Size size = SIZES[take_byte(in) % std::size(SIZES)];
    Screen s = marked_screen(size);
    // The prompt, up to two rows long, from a place on the last row, the one above it, the first or the
    // middle.
    const int rows[] = {s.rows, s.rows - 1, 1, s.rows / 2};
    const int row = rows[take_byte(in) % std::size(rows)];
    const int col = 1 + take_byte(in) % s.cols;
    screen::move_to(s, row, col);
    screen::write_text(s, std::string(take_byte(in) % (2 * s.cols + 2), 'P'));
    keys::Decoder decoder;
    decoder.utf8 = take_byte(in) % 2 == 0;

    Typing typing = begin_typing(s);
    while (!at_end(in)) {
        const std::uint8_t read = take_byte(in);
        keys::feed(decoder, take_bytes(in, read & 0x0F));
        // A read comes either hard on the last one or after a pause long enough to settle an Esc.
        take_keys(decoder, typing, s, read & 0x10 ? keys::ESC_QUIET_MS + (read >> 5) * 100 : 0);
    }
    take_keys(decoder, typing, s, keys::ESC_QUIET_MS);
}

}  // namespace
}  // namespace kestrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kestrel::fuzz::Input in{data, size};
    kestrel::fuzz::run(in);
    return 0;
}
