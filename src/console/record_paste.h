// A paste in the Windows console, which marks none: it comes as ordinary key records, line ends among them.
// The records that were already waiting together when the program read the console's input, two or more of
// them characters, are taken for a paste: its characters are pasted keys, which only a typed line takes, and
// its control characters (line ends, Tab, Esc, Ctrl-C) are dropped, as in a terminal's bracketed paste, so a
// paste never ends a line and never answers the question. A key that arrives alone acts as typed.
#pragma once

#include <span>
#include <vector>

#include "console/key_records.h"
#include "console/keys.h"

namespace kestrel::record_paste {

// The keys of the records read together, in their order, each as often as its record repeats it.
std::vector<keys::Key> keys_of(key_records::Mapping& mapping,
                               std::span<const key_records::KeyRecord> records);

}  // namespace kestrel::record_paste
