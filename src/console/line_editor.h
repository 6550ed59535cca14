// The typed-line editor behind read_line: the line, the editing point and the mode, and what each key does to
// them and to the screen. It works on the screen model alone, so tests drive it key by key.
#pragma once

#include <string>

#include "console/keys.h"
#include "console/screen.h"

namespace kestrel::line_editor {

constexpr std::size_t LINE_LIMIT = 255;  // bytes a typed line may hold

struct Edit {
    std::string line;             // the bytes typed so far, code page 437
    std::size_t point = 0;        // the editing point, 0 to line.size()
    bool insert_mode = false;     // overwrite to start; Ins toggles
    bool hands_back_tab = false;  // Tab goes back to the caller (which completes a path) instead of typing
    long start = 0;               // the cell of the line's first byte, counted from 0 at row 1, column 1
    int prompt_row = 1;           // the print position that the prompt left
    int prompt_col = 1;
    bool prompt_waiting = false;
    std::size_t drawn = 0;  // cells that the line covers on the screen now
};

enum class Outcome {
    editing,   // the key was taken; go on
    refused,   // the key does nothing here: beep
    finished,  // Enter: the line is done
    broken,    // Ctrl-C or Ctrl-Break: the run ends
    tab,       // Tab, where the line hands it back: the caller acts on the line, then editing goes on
};

// Starts an empty line at the print position (after the prompt has been written).
Edit begin(const screen::Screen& s);

// Applies one key to the line, redraws the line's cells on the screen and leaves the print position at the
// editing point, where the cursor shows.
Outcome apply_key(Edit& edit, screen::Screen& s, const keys::Key& key);

// Puts `text` in the line's place with the editing point at its end, and redraws; false (and nothing changes)
// when it is longer than the limit.
bool replace_line(Edit& edit, screen::Screen& s, std::string_view text);

// The print position just past the line's last byte (as after the prompt when the line is empty).
void place_after_line(const Edit& edit, screen::Screen& s);

// The print position after Enter: past the line's last byte, then a line end.
void finish(const Edit& edit, screen::Screen& s);

}  // namespace kestrel::line_editor
