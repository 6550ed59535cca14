// Keys on DOS as its console gives them: one look at the keyboard, which the DOS edge takes without deciding
// anything, made into PC keys. A Ctrl-Break arrives twice, as the BIOS's call of INT 1Bh (whose handler
// notes it) and as a 0000h entry in the keyboard buffer; the two are one key. Pure, so that it is tested on
// every host.
#pragma once

#include "console/keys.h"
#include "console/terminal_edge_data.h"

namespace kestrel::bios_keys {

// The keys of one look, in their order, as `key` and then `next` (each empty for none). `look`: `breaks` the
// Ctrl-Break handler's note, `entry` the keyboard buffer's entry that the look took, `ctrl_c` the Ctrl-C
// handler's note of a Ctrl-C that DOS took for itself (looked at only when no entry waited). A noted
// Ctrl-Break comes first, and a 0000h entry beside it is the same key; an entry of character 0, or E0h with a
// scan code (the grey keys of an enhanced keyboard), is an extended key; a noted Ctrl-C is the Ctrl-C key.
void keys_of(const terminal_edge::Input& look, keys::Key& key, keys::Key& next);

}  // namespace kestrel::bios_keys
