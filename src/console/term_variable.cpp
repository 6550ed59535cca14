// The terminal's type as TERM names it.
#include "console/term_variable.h"

namespace kestrel::term_variable {

bool can_draw(std::string_view term) {
    return !term.empty() && term != "dumb";
}

renderer::ShapeForm shape_form(std::string_view term) {
    // A prefix test, so variants such as "linux-16color" count too.
    return term.starts_with("linux") ? renderer::ShapeForm::linux_console : renderer::ShapeForm::decscusr;
}

bool asks_cursor_style(std::string_view term) {
    // The hyphen keeps out names that merely begin with the same letters: "xterm-256color" passes,
    // "xterminal" does not.
    return term == "xterm" || term.starts_with("xterm-");
}

std::string own_shape(std::string_view term) {
    constexpr int STEADY_BLOCK = 2;
    // Tested first, because `shape_form` would class this terminal with the ordinary DECSCUSR
    // ones.
    if (term.starts_with("rxvt-unicode")) return renderer::cursor_style(STEADY_BLOCK);
    return renderer::own_shape(shape_form(term));
}

}  // namespace kestrel::term_variable
