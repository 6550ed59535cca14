// KESTREL.COM: shows the saver line stored in a TriBBS 3.xx board's BBS.EXE and replaces it after the sysop
// confirms. At the DOS prompt it takes no options: "?" or "/?" as the whole tail shows the help screen, and
// every other tail is the board's directory and, after the first space, the message.
#include "console/console.h"
#include "entry/command_line.h"
#include "entry/command_tail.h"
#include "entry/refusal.h"
#include "main/main_sequence.h"

int main(int argc, char** argv) {
    using namespace kestrel;
    const std::vector<std::string> arguments = command_line::arguments(argc, argv);
    const std::string tail = arguments.empty() ? std::string() : arguments.front();
    const command_tail::TailSplit split = command_tail::split_command_tail(tail);
    refusal::refuse_unstorable_message(split.message);
    console::start();
    main_sequence::run(command_tail::is_help_request(tail), split.install_dir, split.message);
}
