// What each key does to a typed line, and how the line stands on the screen: from the prompt's end on, row
// after row, the rows scrolling up when the line runs past the last one that scrolls.
#include "console/line_editor.h"

#include <algorithm>

namespace kestrel::line_editor {

namespace {

constexpr unsigned char BLANK = ' ';

long cell_count(const screen::Screen& s) {
    return static_cast<long>(s.rows) * s.cols;
}

// Scrolls until cell `index` stands on a row that may hold typing. A line after a prompt on the last row has
// no row below it, and the rest of it is not shown.
void keep_on_screen(Edit& edit, screen::Screen& s, long index) {
    while (edit.prompt_row < s.rows && index / s.cols > s.rows - 2) {
        screen::scroll(s);
        edit.start -= s.cols;
        --edit.prompt_row;  // the prompt moves up with its row
        index -= s.cols;
    }
}

void put_cell(const Edit& edit, screen::Screen& s, std::size_t position, unsigned char byte) {
    const long index = edit.start + static_cast<long>(position);
    if (index < 0 || index >= cell_count(s)) return;
    screen::set_cell(s, static_cast<int>(index / s.cols) + 1, static_cast<int>(index % s.cols) + 1, byte);
}

void redraw(Edit& edit, screen::Screen& s) {
    keep_on_screen(edit, s, edit.start + static_cast<long>(std::max(edit.line.size(), edit.point)));
    for (std::size_t i = 0; i < edit.line.size(); ++i)
        put_cell(edit, s, i, static_cast<unsigned char>(edit.line[i]));
    for (std::size_t i = edit.line.size(); i < edit.drawn; ++i)
        put_cell(edit, s, i, BLANK);
    edit.drawn = edit.line.size();
    const long cursor = std::min(edit.start + static_cast<long>(edit.point), cell_count(s) - 1);
    screen::move_to(s, static_cast<int>(cursor / s.cols) + 1, static_cast<int>(cursor % s.cols) + 1);
}

// Types `text` at the editing point, over the line or into it; false when the line would grow past the limit.
bool type(Edit& edit, std::string_view text) {
    std::string line = edit.line;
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

void word_left(Edit& edit) {
    while (edit.point > 0 && edit.line[edit.point - 1] == ' ')
        --edit.point;
    while (edit.point > 0 && edit.line[edit.point - 1] != ' ')
        --edit.point;
}

void word_right(Edit& edit) {
    while (edit.point < edit.line.size() && edit.line[edit.point] != ' ')
        ++edit.point;
    while (edit.point < edit.line.size() && edit.line[edit.point] == ' ')
        ++edit.point;
}

Outcome apply_ordinary(Edit& edit, unsigned char byte) {
    switch (byte) {
        case keys::ENTER:
            return Outcome::finished;
        case keys::CTRL_C:
            return Outcome::broken;
        case keys::BACKSPACE:
            if (edit.point > 0) edit.line.erase(--edit.point, 1);
            return Outcome::editing;
        case keys::TAB:
            if (edit.hands_back_tab) return Outcome::tab;
            return type(edit, std::string(8 - edit.point % 8, ' ')) ? Outcome::editing : Outcome::refused;
        case keys::ESC:
            edit.line.clear();
            edit.point = 0;
            return Outcome::editing;
        default:
            if (byte < 32) return Outcome::refused;
            return type(edit, std::string(1, static_cast<char>(byte))) ? Outcome::editing : Outcome::refused;
    }
}

Outcome apply_extended(Edit& edit, const keys::Key& key) {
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

}  // namespace

Edit begin(const screen::Screen& s) {
    Edit edit;
    edit.prompt_row = s.row;
    edit.prompt_col = s.col;
    edit.prompt_waiting = s.waiting_past_end;
    edit.start = static_cast<long>(s.row - 1) * s.cols + (s.col - 1) + (s.waiting_past_end ? 1 : 0);
    return edit;
}

Outcome apply_key(Edit& edit, screen::Screen& s, const keys::Key& key) {
    if (key.empty()) return Outcome::editing;
    const Outcome outcome = keys::is_extended(key) ? apply_extended(edit, key)
                                                   : apply_ordinary(edit, static_cast<unsigned char>(key[0]));
    redraw(edit, s);
    return outcome;
}

bool replace_line(Edit& edit, screen::Screen& s, std::string_view text) {
    if (text.size() > LINE_LIMIT) return false;
    edit.line = text;
    edit.point = edit.line.size();
    redraw(edit, s);
    return true;
}

void place_after_line(const Edit& edit, screen::Screen& s) {
    if (edit.line.empty()) {
        screen::move_to(s, edit.prompt_row, edit.prompt_col);
        s.waiting_past_end = edit.prompt_waiting;
        return;
    }
    const long end = std::min(edit.start + static_cast<long>(edit.line.size()), cell_count(s));
    if (end <= 0) {  // the whole line scrolled off the top of a small screen
        screen::move_to(s, 1, 1);
        return;
    }
    // The last byte stood in the last column: the position waits past the row's end.
    screen::move_to(s, static_cast<int>((end - 1) / s.cols) + 1, static_cast<int>((end - 1) % s.cols) + 1);
    s.waiting_past_end = end % s.cols == 0;
    if (!s.waiting_past_end) ++s.col;
}

void finish(const Edit& edit, screen::Screen& s) {
    place_after_line(edit, s);
    screen::line_end(s);
}

}  // namespace kestrel::line_editor
