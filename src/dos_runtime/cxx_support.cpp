// The ends of the program: those that the standard library's headers call where a hosted program would
// throw, each a clear line and status 255, and exit with the functions registered by atexit.
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos_runtime/dos.h"
#include "dos_runtime/runtime.h"

namespace kestrel::dos_runtime {

void end_with_line(const char* line) {
    constexpr int STANDARD_ERROR = 2;
    constexpr char LINE_END[] = "\r\n";
    dos::Registers r;
    for (const char* text : {LINE_END, line, LINE_END}) {
        r = {.ax = dos::ah(0x40),
             .bx = STANDARD_ERROR,
             .cx = static_cast<std::uint16_t>(std::strlen(text)),
             .dx = dos::near(text)};
        dos::int21(r);
    }
    std::exit(255);
}

}  // namespace kestrel::dos_runtime

namespace {

// The functions that exit runs first, the last registered first, as the C library runs them: the console
// puts the interrupt vectors back that DOS would not.
constexpr int AT_EXIT_SLOTS = 4;
void (*at_exit[AT_EXIT_SLOTS])();
int at_exit_count = 0;

}  // namespace

extern "C" int atexit(void (*function)()) noexcept {
    if (at_exit_count == AT_EXIT_SLOTS) return -1;
    at_exit[at_exit_count++] = function;
    return 0;
}

extern "C" void exit(int status) noexcept {
    while (at_exit_count > 0)
        at_exit[--at_exit_count]();
    kestrel::dos::Registers r{.ax = kestrel::dos::ah(0x4c, static_cast<std::uint8_t>(status))};
    kestrel::dos::int21(r);
    __builtin_unreachable();
}

namespace std {

void __throw_length_error(const char*) {
    kestrel::dos_runtime::end_with_line("KESTREL: text too long");
}

void __throw_logic_error(const char*) {
    kestrel::dos_runtime::end_with_line("KESTREL: no such text");
}

void __throw_out_of_range_fmt(const char*, ...) {
    kestrel::dos_runtime::end_with_line("KESTREL: position past the end of a text");
}

void __throw_bad_alloc() {
    kestrel::dos_runtime::end_with_line("KESTREL: not enough memory");
}

void __throw_bad_array_new_length() {
    kestrel::dos_runtime::end_with_line("KESTREL: not enough memory");
}

}  // namespace std
