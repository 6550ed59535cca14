// What runs between the start-up and main: the heap laid out below the stack, and the constructors of the
// program's module-level values.
#include "dos_runtime/runtime.h"

namespace {

// What the deepest call chain of the dialogue needs, with room to spare, and what the DOS and BIOS calls
// push on top of it.
constexpr unsigned STACK_BYTES = 6144;

using Constructor = void (*)();

}  // namespace

extern "C" {
extern char __bss_end[];
extern Constructor __init_array_start[];
extern Constructor __init_array_end[];
void kestrel_runtime_begin();
}

void kestrel_runtime_begin() {
    char* stack_now;
    asm("movl %%esp, %0" : "=r"(stack_now));
    char* const heap_end = stack_now - STACK_BYTES;
    if (heap_end <= __bss_end) kestrel::dos_runtime::end_with_line("KESTREL: not enough memory");
    kestrel::dos_runtime::heap_begin(__bss_end, heap_end);
    for (Constructor* construct = __init_array_start; construct != __init_array_end; ++construct)
        (*construct)();
}
