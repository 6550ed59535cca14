// The byte that ends a directory in a path on this system: "/" on POSIX, "\" on Windows as on DOS. Defined by
// the platform's file layer.
#pragma once

namespace kestrel::target {

extern const char DIRECTORY_END;

}  // namespace kestrel::target
