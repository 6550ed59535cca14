// The end of the run, the dropping of typed-ahead input and the pause, as the byte and record forms share
// them.
#include "console/transcript_terminal.h"

#include "console/encoding.h"
#include "console/screen_text.h"
#include "console/terminal.h"
#include "console/terminal_edge.h"

namespace kestrel::transcript_terminal {

terminal_edge::Streams streams;
bool finished = false;

}  // namespace kestrel::transcript_terminal

namespace kestrel::terminal {

using transcript_terminal::finished;
using transcript_terminal::streams;

void drop_input() {
    terminal_edge::drop_input();
    transcript_terminal::clear_decoded();
}

void pause_ms(int ms) {
    terminal_edge::pause(ms);
}

void finish(const screen::Screen& s) {
    if (finished) return;
    transcript_terminal::before_give_back(s);
    finished = true;
    // Written before the terminal is given back, which holds the signals: a reader that never reads must not
    // keep a signal from ending the run.
    if (!streams.output_terminal) {
        terminal::write_output(
            screen_text::plain_rows(s, encoding::system_conversion().shown, transcript_terminal::ROW_END));
    }
    terminal_edge::give_back();
}

}  // namespace kestrel::terminal
