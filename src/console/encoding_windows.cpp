// The system's text on Windows: the command line is taken as UTF-16 and handed on as UTF-8, and the console
// is written in UTF-16, so every code page 437 character has a form.
#include "console/encoding.h"

namespace kestrel::encoding {

Kind system_encoding() {
    return Kind::utf8;
}

}  // namespace kestrel::encoding
