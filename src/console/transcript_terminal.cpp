// The end of the run as the byte and record forms share it.
#include "console/transcript_terminal.h"

#include "console/encoding.h"
#include "console/screen_text.h"
#include "console/terminal.h"
#include "console/terminal_edge.h"

namespace kestrel::transcript_terminal {

void finish(const screen::Screen& s, bool output_terminal, std::string_view row_end) {
    // Written before the terminal is given back, which holds the signals: a reader that never reads must not
    // keep a signal from ending the run.
    if (!output_terminal)
        terminal::write_output(screen_text::plain_rows(s, encoding::system_conversion().shown, row_end));
    terminal_edge::give_back();
}

}  // namespace kestrel::transcript_terminal
