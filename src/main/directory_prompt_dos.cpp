// The directory prompt on DOS, whose names are code page 437 bytes, as its typed line is.
#include "main/directory_prompt.h"

#include "console/console.h"

namespace kestrel::main_sequence {

std::string read_directory(std::string_view prompt) {
    return console::read_line(prompt);
}

}  // namespace kestrel::main_sequence
