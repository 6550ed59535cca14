// The typed-line editor behind read_line: the line of code page 437 bytes, the editing point and the mode,
// and what each key does to them and to the screen (console/line_editing.h). It works on the screen model
// alone, so tests drive it key by key.
#pragma once

#include <string>

#include "console/line_editing.h"
#include "console/screen.h"

namespace kestrel::line_editor {

using line_editing::LINE_LIMIT;  // bytes a typed line may hold
using line_editing::Outcome;
using Edit = line_editing::Edit<std::string>;  // the line: code page 437 bytes

inline Edit begin(const screen::Screen& s) {
    return line_editing::begin<std::string>(s);
}

using line_editing::apply_key;
using line_editing::finish;
using line_editing::place_after_line;
using line_editing::replace_line;

}  // namespace kestrel::line_editor
