// The end of the run as the byte and record forms share it.
#include "console/transcript_terminal.h"

#include "console/character_line.h"
#include "console/encoding.h"
#include "console/screen_text.h"
#include "console/system_characters.h"
#include "console/terminal.h"
#include "console/terminal_edge.h"

namespace kestrel::transcript_terminal {

namespace {

// The directory line's characters in the system's encoding, for the cells that still show them.
screen_text::OwnForms kept_forms(const screen::Screen& s, const encoding::Conversion& conversion) {
    const character_line::Kept& kept = character_line::kept;
    screen_text::OwnForms own{kept.start, {}};
    for (std::size_t i = 0; i < kept.line.size(); ++i) {
        const long index = kept.start + static_cast<long>(i);
        const bool shown = index >= 0 && index < static_cast<long>(s.cells.size()) &&
                           s.cells[static_cast<std::size_t>(index)] == character_line::cell_of(kept.line[i]);
        own.forms.push_back(shown ? system_characters::form_of(conversion, kept.line[i]) : std::string());
    }
    return own;
}

}  // namespace

void finish(const screen::Screen& s, bool output_terminal, std::string_view row_end) {
    // Written before the terminal is given back, which holds the signals: a reader that never reads must not
    // keep a signal from ending the run.
    if (!output_terminal) {
        const encoding::Conversion& conversion = encoding::system_conversion();
        terminal::write_output(
            screen_text::plain_rows(s, conversion.shown, row_end, kept_forms(s, conversion)));
    }
    terminal_edge::give_back();
}

}  // namespace kestrel::transcript_terminal
