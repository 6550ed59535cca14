// KESTREL: shows the saver line stored in a TriBBS 3.xx board's BBS.EXE and replaces it after the sysop
// confirms.
#include "console/console.h"
#include "main/command_line.h"
#include "main/main_sequence.h"

int main(int argc, char** argv) {
    using namespace kestrel;
    console::start();
    main_sequence::run(main_sequence::system_command_tail(argc, argv));
}
