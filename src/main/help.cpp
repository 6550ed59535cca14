// The help screen, shown for "?" or "/?" before the run goes on.
#include "console/console.h"
#include "main/main_sequence.h"

namespace kestrel::main_sequence {

// run calls this between two clear_screen calls, so the text starts on an empty screen and would
// be wiped at once without the key wait that ends it.
void show_help() {
    console::print_line("Use this great utility to change the message");
    console::print_line("that TriBBS 3.xx displays while in saver mode.");
    console::print_line("");
    console::print_line("SYNTAX: KESTREL [Path to BBS.EXE] [Up to 27chrs. for new message]");
    // The doubled backslash is a single one on the screen: C:\TRIBBS.
    console::print_line("    EX: KESTREL C:\\TRIBBS <THIS IS THE GOLDEN HAVEN>");
    console::print_line("");
    console::print_line("Commands between []'s are optional");
    console::print_line("and if they  are not  entered then");
    console::print_line("you will be prompted for them.");
    console::print_line("");
    console::print_line("Press any key to continue...");
    console::wait_key();
}

}  // namespace kestrel::main_sequence
