// A terminal edge for the console's own paths, linked in place of the platform's: it hands the console the
// streams and the input a test sets, and keeps what the console hands it. At the program's end it writes
// that to standard error, for a test that watches the program end.
#pragma once

#include <string>
#include <vector>

#include "console/terminal_edge_data.h"

namespace kestrel::fake_terminal_edge {

// What the edge hands the console: the streams at the start, then one input for each wait in turn; after the
// last, the input ends. An input given a quiet before it comes only when the waits have lasted that long; a
// shorter wait brings nothing.
struct Script {
    terminal_edge::Streams streams;
    std::vector<terminal_edge::Input> inputs;
    bool alone = false;              // the Windows console: no other process on it
    std::vector<int> quiet_ms = {};  // before each input in turn, none where left out
};

void use(Script script);

// What the console handed over, as it stands: written to standard error at the program's end as
//   screen[...] output[...] error[...] given back[0 or 1] waits[n]
// with each escape byte as "^"; the Windows console's runs each as "@row,col:" and its glyphs, those outside
// ASCII as "?"; video memory's runs likewise, their bytes outside ASCII as "?".
std::string summary();

}  // namespace kestrel::fake_terminal_edge
