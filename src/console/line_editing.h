// How a typed line is edited, whatever its unit: a code page 437 byte (the saver line, and every line on DOS)
// or a character of the system's text (the directory prompt elsewhere). The line stands on the screen one
// cell per unit, from the prompt's end on, row after row, the rows scrolling up when the line runs past the
// last one that scrolls. Each unit's file says how a unit shows in its cell (`cell_of`) and which keys type
// one (`typed_unit`); both are found by the unit's type, so each line compiles to code of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/screen.h"

namespace kestrel::line_editing {

constexpr std::size_t LINE_LIMIT = 255;  // units a typed line may hold

template <typename Text>
struct Edit {
    Text line;                    // the units typed so far
    std::size_t point = 0;        // the editing point, 0 to line.size()
    bool insert_mode = false;     // overwrite to start; Ins toggles
    bool hands_back_tab = false;  // Tab goes back to the caller (which completes a path) instead of typing
    long start = 0;               // the cell of the line's first unit, counted from 0 at row 1, column 1
    int prompt_row = 1;           // the print position that the prompt left
    int prompt_col = 1;
    bool prompt_waiting = false;
    std::size_t drawn = 0;  // cells that the line covers on the screen now
};

// Each unit's file defines its pair: the cell that shows a unit, and the unit that a key types, if any.
unsigned char cell_of(char byte);
std::optional<char> typed_unit(const std::string& line, const keys::Key& key);
unsigned char cell_of(char32_t character);
std::optional<char32_t> typed_unit(const std::u32string& line, const keys::Key& key);

enum class Outcome {
    editing,   // the key was taken; go on
    refused,   // the key does nothing here: beep
    finished,  // Enter: the line is done
    broken,    // Ctrl-C or Ctrl-Break: the run ends
    tab,       // Tab, where the line hands it back: the caller acts on the line, then editing goes on
};

namespace detail {

constexpr unsigned char BLANK = ' ';

inline long cell_count(const screen::Screen& s) {
    return static_cast<long>(s.rows) * s.cols;
}

// Scrolls until cell `index` stands on a row that may hold typing. A line after a prompt on the last row has
// no row below it, and the rest of it is not shown.
template <typename Text>
void keep_on_screen(Edit<Text>& edit, screen::Screen& s, long index) {
    while (edit.prompt_row < s.rows && index / s.cols > s.rows - 2) {
        screen::scroll(s);
        edit.start -= s.cols;
        --edit.prompt_row;  // the prompt moves up with its row
        index -= s.cols;
    }
}

template <typename Text>
void put_cell(const Edit<Text>& edit, screen::Screen& s, std::size_t position, unsigned char byte) {
    const long index = edit.start + static_cast<long>(position);
    if (index < 0 || index >= cell_count(s)) return;
    screen::set_cell(s, static_cast<int>(index / s.cols) + 1, static_cast<int>(index % s.cols) + 1, byte);
}

template <typename Text>
void redraw(Edit<Text>& edit, screen::Screen& s) {
    keep_on_screen(edit, s, edit.start + static_cast<long>(std::max(edit.line.size(), edit.point)));
    for (std::size_t i = 0; i < edit.line.size(); ++i)
        put_cell(edit, s, i, cell_of(edit.line[i]));
    for (std::size_t i = edit.line.size(); i < edit.drawn; ++i)
        put_cell(edit, s, i, BLANK);
    edit.drawn = edit.line.size();
    const long cursor = std::min(edit.start + static_cast<long>(edit.point), cell_count(s) - 1);
    screen::move_to(s, static_cast<int>(cursor / s.cols) + 1, static_cast<int>(cursor % s.cols) + 1);
}

// Types `text` at the editing point, over the line or into it; false when the line would grow past the limit.
template <typename Text>
bool type(Edit<Text>& edit, std::basic_string_view<typename Text::value_type> text) {
    Text line = edit.line;
    if (edit.insert_mode) {
        line.insert(edit.point, text);
    } else {
        line.replace(edit.point, std::min(text.size(), line.size() - edit.point), text);
    }
    if (line.size() > LINE_LIMIT) return false;
    edit.line = std::move(line);
    edit.point += text.size();
    return true;
}

template <typename Text>
void word_left(Edit<Text>& edit) {
    while (edit.point > 0 && edit.line[edit.point - 1] == ' ')
        --edit.point;
    while (edit.point > 0 && edit.line[edit.point - 1] != ' ')
        --edit.point;
}

template <typename Text>
void word_right(Edit<Text>& edit) {
    while (edit.point < edit.line.size() && edit.line[edit.point] != ' ')
        ++edit.point;
    while (edit.point < edit.line.size() && edit.line[edit.point] == ' ')
        ++edit.point;
}

// An ordinary key: the line's own control keys, or the unit it types, if any.
template <typename Text>
Outcome apply_ordinary(Edit<Text>& edit, const keys::Key& key) {
    switch (static_cast<unsigned char>(key[0])) {
        case keys::ENTER:
            return Outcome::finished;
        case keys::CTRL_C:
            return Outcome::broken;
        case keys::BACKSPACE:
            if (edit.point > 0) edit.line.erase(--edit.point, 1);
            return Outcome::editing;
        case keys::TAB:
            if (edit.hands_back_tab) return Outcome::tab;
            return type(edit, Text(8 - edit.point % 8, ' ')) ? Outcome::editing : Outcome::refused;
        case keys::ESC:
            edit.line.clear();
            edit.point = 0;
            return Outcome::editing;
        default:
            if (const std::optional<typename Text::value_type> unit = typed_unit(edit.line, key))
                return type(edit, Text(1, *unit)) ? Outcome::editing : Outcome::refused;
            return Outcome::refused;
    }
}

template <typename Text>
Outcome apply_extended(Edit<Text>& edit, const keys::Key& key) {
    switch (static_cast<unsigned char>(key[1])) {
        case keys::SCAN_BREAK:
            return Outcome::broken;
        case keys::SCAN_LEFT:
            if (edit.point > 0) --edit.point;
            return Outcome::editing;
        case keys::SCAN_RIGHT:
            if (edit.point < edit.line.size()) ++edit.point;
            return Outcome::editing;
        case keys::SCAN_HOME:
            edit.point = 0;
            return Outcome::editing;
        case keys::SCAN_END:
            edit.point = edit.line.size();
            return Outcome::editing;
        case keys::SCAN_CTRL_LEFT:
            word_left(edit);
            return Outcome::editing;
        case keys::SCAN_CTRL_RIGHT:
            word_right(edit);
            return Outcome::editing;
        case keys::SCAN_INSERT:
            edit.insert_mode = !edit.insert_mode;
            return Outcome::editing;
        case keys::SCAN_DELETE:
            if (edit.point < edit.line.size()) edit.line.erase(edit.point, 1);
            return Outcome::editing;
        case keys::SCAN_CTRL_END:
            edit.line.erase(edit.point);
            return Outcome::editing;
        default:
            return keys::is_function_key(key) ? Outcome::editing : Outcome::refused;
    }
}

}  // namespace detail

// Starts an empty line at the print position (after the prompt has been written).
template <typename Text>
Edit<Text> begin(const screen::Screen& s) {
    Edit<Text> edit;
    edit.prompt_row = s.row;
    edit.prompt_col = s.col;
    edit.prompt_waiting = s.waiting_past_end;
    edit.start = static_cast<long>(s.row - 1) * s.cols + (s.col - 1) + (s.waiting_past_end ? 1 : 0);
    return edit;
}

// Applies one key to the line, redraws the line's cells on the screen and leaves the print position at the
// editing point, where the cursor shows.
template <typename Text>
Outcome apply_key(Edit<Text>& edit, screen::Screen& s, const keys::Key& key) {
    if (key.empty()) return Outcome::editing;
    const Outcome outcome =
        keys::is_extended(key) ? detail::apply_extended(edit, key) : detail::apply_ordinary(edit, key);
    detail::redraw(edit, s);
    return outcome;
}

// Puts `text` in the line's place with the editing point at its end, and redraws; false (and nothing changes)
// when it is longer than the limit.
template <typename Text>
bool replace_line(Edit<Text>& edit, screen::Screen& s,
                  std::basic_string_view<typename Text::value_type> text) {
    if (text.size() > LINE_LIMIT) return false;
    edit.line = text;
    edit.point = edit.line.size();
    detail::redraw(edit, s);
    return true;
}

// The print position just past the line's last unit (as after the prompt when the line is empty).
template <typename Text>
void place_after_line(const Edit<Text>& edit, screen::Screen& s) {
    if (edit.line.empty()) {
        screen::move_to(s, edit.prompt_row, edit.prompt_col);
        s.waiting_past_end = edit.prompt_waiting;
        return;
    }
    const long end = std::min(edit.start + static_cast<long>(edit.line.size()), detail::cell_count(s));
    if (end <= 0) {  // the whole line scrolled off the top of a small screen
        screen::move_to(s, 1, 1);
        return;
    }
    // The last unit stood in the last column: the position waits past the row's end.
    screen::move_to(s, static_cast<int>((end - 1) / s.cols) + 1, static_cast<int>((end - 1) % s.cols) + 1);
    s.waiting_past_end = end % s.cols == 0;
    if (!s.waiting_past_end) ++s.col;
}

// The print position after Enter: past the line's last unit, then a line end.
template <typename Text>
void finish(const Edit<Text>& edit, screen::Screen& s) {
    place_after_line(edit, s);
    screen::line_end(s);
}

}  // namespace kestrel::line_editing
