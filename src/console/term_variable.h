// What TERM tells of the terminal the dialogue would be drawn on: whether it can place the cursor at all, and
// how its cursor takes a shape.
#pragma once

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

}  // namespace kestrel::term_variable
