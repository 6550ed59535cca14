// Frames to the bytes that bring a terminal in line: the changed cells, the shortest cursor moves, erased
// runs of blanks, the bells and the cursor shown or hidden. Pure: it keeps a shadow of what the terminal
// shows and hands back bytes; the platform edge writes them.
//
// Glyphs go out in the terminal's encoding (console/encoding.h), and control sequences only these, each where
// it is the shortest way:
//   ESC [ row ; col H   cursor position (ESC [ row H for column 1)
//   ESC [ n A / B       cursor up / down n rows
//   ESC [ n C / D       cursor forward / back n columns
//   CR, LF              column 1; one row down (never from the last row, so nothing scrolls)
//   ESC [ 2 J           erase the whole screen (after the program's own clears and a resize)
//   ESC [ K             erase to the end of the row
//   ESC [ n X           erase n cells from the cursor, which stays
//   ESC [ ? 25 l / h    hide / show the cursor
//   ESC [ 4 SP q        steady underline cursor: the line editor overwrites (sent when the shape changes)
//   ESC [ 2 SP q        steady block cursor: the line editor inserts
//   ESC [ 0 SP q        the terminal's own cursor shape, given back at the end (own_shape)
//   BEL                 the bell
// and, once at the start and once at the end (and around a stop), from the edge:
//   ESC [ ? 2004 h / l  bracketed paste on / off
//   ESC [ ? 1 l         normal cursor-key mode, the terminal's default (at the start only, and kept)
//   ESC 7, ESC P $ q SP q ESC \, ESC 8, ESC [ K, ESC [ 5 n
//                       the cursor's style asked (DECRQSS), where TERM says the terminal parses the query,
//                       whatever a terminal that does not may have shown of it erased at once, and the
//                       terminal's status asked (DSR), whose answer comes after the style's
//   ESC [ n SP q        the style it reported, given back at the end
// The Linux console lacks the shape sequences and would take them for its keyboard lights; there the cursor
// is shaped with its own ESC [ ? 2 c (underline), ESC [ ? 6 c (block) and ESC [ ? 0 c (its own).
// Nothing else: no alternate screen, no colours, no other queries, so the last screen stays after the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/encoding.h"
#include "console/presentation.h"

namespace kestrel::renderer {

// Pasted text comes between ESC [ 200 ~ and ESC [ 201 ~, so that the key decoder can tell it from typing.
constexpr std::string_view BRACKETED_PASTE_ON = "\x1b[?2004h";
constexpr std::string_view BRACKETED_PASTE_OFF = "\x1b[?2004l";
// The cursor shown again, by a frame or by the edge when it gives the terminal back.
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
// Plain arrows as ESC [ A to D: an earlier program may have left the terminal in application mode.
constexpr std::string_view NORMAL_CURSOR_KEYS = "\x1b[?1l";
// Asks the terminal for its cursor's style, then for its status: the answers (ESC P 1 $ r n SP q ESC \, then
// ESC [ 0 n) come among the keys, the status's from every terminal, so that the last answer is known to have
// come. (Octal escapes: a digit after \x1b would be read as part of it.)
constexpr std::string_view ASK_CURSOR_STYLE = "\0337\033P$q q\033\\\0338\033[K\033[5n";
// How the terminal is told the cursor's shape.
enum class ShapeForm {
    decscusr,       // ESC [ n SP q, which xterm and its kin understand
    linux_console,  // ESC [ ? n c
};

// What the terminal shows, as far as the bytes sent so far tell.
struct Terminal {
    // Each byte's form in the terminal's encoding; none: the ASCII stand-ins, which every terminal shows.
    const encoding::Glyphs* glyphs = nullptr;
    bool newline_returns =
        false;  // the terminal's output turns a line feed into carriage return and line feed
    int rows = 0;
    int cols = 0;
    // What it shows, row by row, when `shown_known`: the one grid the renderer keeps. Each frame's runs are
    // what changed; cells out of sight (a terminal smaller than the frame) are drawn after the resize's whole
    // frame.
    std::vector<unsigned char> shown;
    bool shown_known = false;  // false until the first erase, and after forget()
    bool cursor_shown = true;  // terminals start with the cursor on
    int cursor_row = 0;        // where its cursor is; 0 when not known
    int cursor_col = 0;
    // The terminal's own size when it is not the frame's (after a resize): the frames are shown clipped to
    // it, from the top left. 0: the frame's size.
    int view_rows = 0;
    int view_cols = 0;
    ShapeForm shape_form = ShapeForm::decscusr;
    std::optional<presentation::CursorShape> shape_shown;  // none while the terminal's own shape stands
};

// The sequence that gives the terminal its own cursor shape back, for the edge to send at the end once a
// frame has changed the shape.
const char* own_shape(ShapeForm form);

// The sequence that sets the cursor style `style` of DECSCUSR (0 to 6), as a terminal reported it.
std::string cursor_style(int style);

// What the terminal shows and where its cursor is are no longer known (after a resize): the next render
// erases the screen and draws the frame, which is to be a whole one (the edge asks the console for it).
void forget(Terminal& t);

// The bytes for one frame, and what the terminal shows brought up to date as if they were written.
std::string render(Terminal& t, const presentation::Frame& frame);

}  // namespace kestrel::renderer
