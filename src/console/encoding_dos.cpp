// DOS's own text is code page 437, the board's: the command tail and path names need no conversion.
#include "console/encoding.h"

namespace kestrel::encoding {

Kind system_encoding() {
    return Kind::cp437;
}

}  // namespace kestrel::encoding
