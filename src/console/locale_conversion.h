// POSIX only: the conversion of a locale named outright, as system_conversion builds it for the environment's
// locale. For the tests, which compare locales within one run.
#pragma once

#include "console/encoding.h"

namespace kestrel::encoding {

// `locale` as setlocale takes it ("" for the environment's); a locale the system lacks counts as "C". The
// C library's own locale is "C" again afterwards.
Conversion locale_conversion(const char* locale);

}  // namespace kestrel::encoding
