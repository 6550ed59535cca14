// The directory prompt's line of the system's characters, where the system's names are not code page 437
// (POSIX, Windows): edited as the console edits any typed line.
#include "console/character_line.h"
#include "console/console.h"
#include "console/line_wait.h"
#include "console/screen.h"

namespace kestrel::console {

namespace {

// The characters line as edited; once it is done, its cells are the ones the transcript writes as these
// characters.
TypedCharacters characters_edited() {
    character_line::Edit& characters = character_line::edited;
    const bool tab = line_wait::edit(characters);
    if (!tab) character_line::kept = {characters.start, characters.line};
    return {characters.line, tab};
}

}  // namespace

TypedCharacters read_characters(std::string_view prompt, bool hands_back_tab) {
    screen::Screen& s = line_wait::screen();
    screen::write_text(s, prompt);
    character_line::edited = character_line::begin(s);
    character_line::edited.hands_back_tab = hands_back_tab;
    return characters_edited();
}

TypedCharacters resume_characters(std::u32string_view line) {
    screen::Screen& s = line_wait::screen();
    if (!line_editing::replace_line(character_line::edited, s, line)) ++s.bells;
    return characters_edited();
}

}  // namespace kestrel::console
