// The runtime of KESTREL.COM: what a hosted C++ program gets from its C library and its system, here made by
// the program itself over DOS.
#pragma once

#include <cstddef>

namespace kestrel::dos_runtime {

// The free memory between the end of .bss and the stack, for operator new.
void heap_begin(char* begin, char* end);

// Ends the program after a failure of the runtime itself: the line on standard error, then status 255.
[[noreturn]] void end_with_line(const char* line);

}  // namespace kestrel::dos_runtime
