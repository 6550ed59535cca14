// What TERM tells of the terminal the dialogue would be drawn on: whether it can place the cursor at all, and
// how its cursor takes a shape.
#pragma once

#include <string>
#include <string_view>

#include "console/renderer.h"

namespace kestrel::term_variable {

// The status and the lines on standard error of a dialogue that cannot be drawn, with the commands that need
// no terminal named.
constexpr int CANNOT_DRAW_STATUS = 2;
constexpr std::string_view CANNOT_DRAW =
    "kestrel: TERM is unset, empty or dumb: this terminal cannot draw the dialogue\n"
    "Set TERM to the terminal's type, or use --show or --set, which need no terminal.\n";

// Cursor addressing is what the dialogue is drawn with: TERM unset (empty here) or "dumb" says there is none.
bool can_draw(std::string_view term);

// The Linux console shapes its cursor in its own way; every other terminal as DECSCUSR does.
renderer::ShapeForm shape_form(std::string_view term);

// The terminal is asked for its cursor's style at the start (renderer::ASK_CURSOR_STYLE), so that the style
// it reports is given back at the end: xterm and the terminals that take its name. A terminal without a
// parser for the query would show its text (the Linux console); TERM names the others too seldom to tell.
bool asks_cursor_style(std::string_view term);

// What gives the cursor its own shape back at the end where the terminal reported none: ESC [ 0 SP q, the
// terminal's default, but for rxvt-unicode, which takes 0 for a blinking block while its own cursor is a
// steady block; the Linux console's own form there.
std::string own_shape(std::string_view term);

}  // namespace kestrel::term_variable
