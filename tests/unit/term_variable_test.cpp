// TERM as the dialogue reads it: whether the terminal can be drawn on, and its cursor's shape form.
#include <gtest/gtest.h>

#include <vector>

#include "console/term_variable.h"

namespace kestrel::term_variable {
namespace {

struct TermCase {
    const char* term;  // "" for TERM unset or empty
    bool drawn;
    renderer::ShapeForm form;
};

const std::vector<TermCase> CASES = {
    {"", false, renderer::ShapeForm::decscusr},
    {"dumb", false, renderer::ShapeForm::decscusr},
    {"xterm-256color", true, renderer::ShapeForm::decscusr},
    {"screen", true, renderer::ShapeForm::decscusr},
    {"vt100", true, renderer::ShapeForm::decscusr},
    {"dumb-emacs-ansi", true, renderer::ShapeForm::decscusr},
    {"linux", true, renderer::ShapeForm::linux_console},
    {"linux-16color", true, renderer::ShapeForm::linux_console},
    {"screen.linux", true, renderer::ShapeForm::decscusr},
};

TEST(TermVariable, DrawnAndShapedAsTermSays) {
    for (const TermCase& c : CASES) {
        SCOPED_TRACE(c.term);
        EXPECT_EQ(can_draw(c.term), c.drawn);
        EXPECT_EQ(shape_form(c.term), c.form);
    }
}

}  // namespace
}  // namespace kestrel::term_variable
