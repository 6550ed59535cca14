// A typed line's wait for its keys, as the console runs it for the byte line (console.cpp) and for the
// directory prompt's line of characters (console_characters.cpp, which a build without that line leaves
// out). Only the console's own files use it.
#pragma once

#include "console/console.h"
#include "console/keys.h"
#include "console/line_editing.h"
#include "console/screen.h"

namespace kestrel::console::line_wait {

// The screen the lines are edited on.
screen::Screen& screen();

// The next key for the line, the screen presented first with the cursor at the editing point in the shape of
// the line's mode (a block for insert); pasted text types. The end of the input breaks the program.
keys::Key next_key(bool insert_mode);

// The line is done: the cursor takes its shape outside a line again.
void done();

// Edits the line key by key until Enter (false), or Tab where the line hands it back (true).
template <typename Edit>
bool edit(Edit& line) {
    screen::Screen& s = screen();
    for (;;) {
        const keys::Key key = next_key(line.insert_mode);
        switch (line_editing::apply_key(line, s, key)) {
            case line_editing::Outcome::editing:
                break;
            case line_editing::Outcome::refused:
                ++s.bells;
                break;
            case line_editing::Outcome::tab:
                return true;
            case line_editing::Outcome::finished:
                line_editing::finish(line, s);
                done();
                return false;
            case line_editing::Outcome::broken:
                line_editing::place_after_line(line, s);
                done();
                break_program();
        }
    }
}

}  // namespace kestrel::console::line_wait
