// The credits that close every run that did not fail.
#include "console/console.h"
#include "main/main_sequence.h"

namespace kestrel::main_sequence {

void show_credits() {
    console::tab_to(42);
    console::print_line("Donations to: HALCYONIX");
    console::tab_to(56);
    console::print_line("4410-202 Millbrook Street");
    console::tab_to(56);
    console::print_line("Lakehaven, ZZ 00000");
}

}  // namespace kestrel::main_sequence
