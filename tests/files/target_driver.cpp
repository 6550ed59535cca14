// A program that does one thing to a board's BBS.EXE, as the run does it, so that tests can watch its system
// calls or meet its error report in a terminal: "exists NAME" shows what the existence test says, "read PATH"
// shows the stored line, "write PATH TEXT" saves a line, "update PATH TEXT" reads the field and then saves a
// line, as a full run does.
#include <string>

#include "console/console.h"
#include "target/target.h"

int main(int argc, char** argv) {
    using namespace kestrel;
    const std::string verb = argc > 1 ? argv[1] : "";
    if (!(argc == 3 && (verb == "exists" || verb == "read")) &&
        !(argc == 4 && (verb == "write" || verb == "update")))
        return 2;
    console::start();
    const std::string path = argv[2];
    if (verb == "exists") {
        console::print_line(std::to_string(target::file_exists(path)));
        console::end_program(0);
    }
    if (verb == "read" || verb == "update") {
        std::string line(target::SAVER_LINE_WIDTH, ' ');
        target::read_saver_line(path, line);
        console::print_line(line);
    }
    if (verb == "update") target::close_target_file();
    if (verb == "write" || verb == "update") target::write_saver_line(path, argv[3]);
    target::close_target_file();
    console::end_program(0);
}
