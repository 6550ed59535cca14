// The terminal's type as TERM names it.
#include "console/term_variable.h"

namespace kestrel::term_variable {

bool can_draw(std::string_view term) {
    return !term.empty() && term != "dumb";
}

renderer::ShapeForm shape_form(std::string_view term) {
    return term.starts_with("linux") ? renderer::ShapeForm::linux_console : renderer::ShapeForm::decscusr;
}

}  // namespace kestrel::term_variable
