// TERM as the dialogue reads it: whether the terminal can be drawn on, its cursor's shape form, whether its
// cursor's style is asked for, and what gives its cursor back where it reported none.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "console/term_variable.h"

namespace kestrel::term_variable {
namespace {

struct TermCase {
    const char* term;  // "" for TERM unset or empty
    bool drawn;
    renderer::ShapeForm form;
    bool asked;            // the cursor's style is asked for at the start
    std::string_view own;  // what gives the cursor back where no style was reported
};

constexpr std::string_view OWN = "\x1b[0 q";
constexpr auto DECSCUSR = renderer::ShapeForm::decscusr;

const std::vector<TermCase> CASES = {
    {"", false, DECSCUSR, false, OWN},
    {"dumb", false, DECSCUSR, false, OWN},
    {"xterm", true, DECSCUSR, true, OWN},
    {"xterm-256color", true, DECSCUSR, true, OWN},
    {"xterm-kitty", true, DECSCUSR, true, OWN},
    {"xtermish", true, DECSCUSR, false, OWN},
    {"screen", true, DECSCUSR, false, OWN},
    {"screen.xterm-256color", true, DECSCUSR, false, OWN},
    {"tmux-256color", true, DECSCUSR, false, OWN},
    {"vt100", true, DECSCUSR, false, OWN},
    {"dumb-emacs-ansi", true, DECSCUSR, false, OWN},
    // rxvt-unicode reads 0 as a blinking block; its own cursor is a steady block.
    {"rxvt-unicode", true, DECSCUSR, false, "\x1b[2 q"},
    {"rxvt-unicode-256color", true, DECSCUSR, false, "\x1b[2 q"},
    {"rxvt", true, DECSCUSR, false, OWN},
    {"linux", true, renderer::ShapeForm::linux_console, false, "\x1b[?0c"},
    {"linux-16color", true, renderer::ShapeForm::linux_console, false, "\x1b[?0c"},
    {"screen.linux", true, DECSCUSR, false, OWN},
};

TEST(TermVariable, DrawnShapedAskedAndGivenBackAsTermSays) {
    for (const TermCase& c : CASES) {
        SCOPED_TRACE(c.term);
        EXPECT_EQ(can_draw(c.term), c.drawn);
        EXPECT_EQ(shape_form(c.term), c.form);
        EXPECT_EQ(asks_cursor_style(c.term), c.asked);
        EXPECT_EQ(own_shape(c.term), c.own);
    }
}

}  // namespace
}  // namespace kestrel::term_variable
