// The locale's encoding on POSIX, as the environment names it. The program's own C library calls keep the C
// locale; only the name of the encoding is taken from the environment.
#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "console/encoding.h"

namespace kestrel::encoding {

Kind system_encoding() {
    static const Kind kind = [] {
        Kind found = Kind::ascii;
        if (std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
            found = Kind::utf8;
        std::setlocale(LC_CTYPE, "C");
        return found;
    }();
    return kind;
}

}  // namespace kestrel::encoding
