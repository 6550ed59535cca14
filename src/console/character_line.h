// The directory prompt's line where the system's names are not code page 437 bytes (POSIX, Windows): it holds
// the system's characters, one cell each, edited as any typed line is (console/line_editing.h). A character
// that code page 437 has shows as its glyph; one it lacks as the ASCII letter it looks like, or "?".
#pragma once

#include <optional>
#include <string>

#include "console/keys.h"
#include "console/line_editing.h"
#include "console/screen.h"

namespace kestrel::character_line {

using Edit = line_editing::Edit<std::u32string>;  // the line: code points

inline Edit begin(const screen::Screen& s) {
    return line_editing::begin<std::u32string>(s);
}

// The line of the last read_characters, which resume_characters goes on with. Kept here rather than with the
// console's other values, so that a build without this line (DOS) holds none of it.
extern Edit edited;

// The directory line as it was last done: its first cell and its characters, so that the rows written to a
// standard output that is no terminal give the name in the system's encoding where its cells still show it.
struct Kept {
    long start = 0;
    std::u32string line;
};
extern Kept kept;

// The character that a key types: an ordinary key's glyph from the space on, or the character that an
// unmapped key carries; none for a control character, C1's included, which no name should hold unseen.
std::optional<char32_t> character_of(const keys::Key& key);

// The cell that shows a character: its code page 437 byte, the ASCII letter or digit it looks like, or "?".
unsigned char cell_of(char32_t character);

}  // namespace kestrel::character_line
