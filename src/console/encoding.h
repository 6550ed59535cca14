// The encoding of the system's own text: the command line, path names and what the terminal shows. The
// board's bytes are code page 437; they are converted to and from this encoding at the edge of the dialogue.
#pragma once

namespace kestrel::encoding {

enum class Kind {
    utf8,   // every code page 437 character has a form
    cp437,  // the DOS console's own: nothing to convert
    ascii,  // nothing beyond ASCII is known to have a form
};

// Read once from the system (the locale on POSIX), then kept.
Kind system_encoding();

}  // namespace kestrel::encoding
