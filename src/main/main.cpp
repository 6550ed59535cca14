// KESTREL: shows the saver line stored in a TriBBS 3.xx board's BBS.EXE and replaces it after the sysop
// confirms.
#include "console/console.h"
#include "main/command_line.h"
#include "main/main_sequence.h"
#include "main/refusal.h"

int main(int argc, char** argv) {
    using namespace kestrel;
    const std::string command_tail = main_sequence::system_command_tail(argc, argv);
    main_sequence::refuse_unstorable_message(command_tail);
    console::start();
    main_sequence::run(command_tail);
}
