// Whether the C library converts GB18030, the multibyte encoding the tables take their rows from. Windows'
// build has no converter (its text is UTF-8 throughout), and a C library without the encoding's module (an
// emulated one for another architecture) has none either: there the multibyte rows are left out.
#pragma once

#ifndef _WIN32
#include "console/locale_edge.h"
#endif

namespace kestrel {

inline bool converts_multibyte() {
#ifdef _WIN32
    return false;
#else
    const locale_edge::Converter converter = locale_edge::open_converter("UTF-8", "GB18030");
    locale_edge::close_converter(converter);
    return converter.open;
#endif
}

}  // namespace kestrel
