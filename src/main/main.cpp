// KESTREL: shows the saver line stored in a TriBBS 3.xx board's BBS.EXE and replaces it after the sysop
// confirms; for a script, --show and --set read and replace it with no dialogue.
#include "console/console.h"
#include "main/command_line.h"
#include "main/main_sequence.h"
#include "main/options.h"
#include "main/refusal.h"
#include "main/script_commands.h"
#include "main/usage.h"

namespace {

constexpr int USAGE_ERROR_STATUS = 2;

}  // namespace

int main(int argc, char** argv) {
    using namespace kestrel;
    const options::Request request = options::parse(main_sequence::system_arguments(argc, argv));
    switch (request.mode) {
        case options::Mode::usage:
            console::write_output(main_sequence::usage_text());
            console::end_program(0);
        case options::Mode::version:
            console::write_output(main_sequence::version_text());
            console::end_program(0);
        case options::Mode::usage_error:
            console::write_error_line(request.error);
            console::write_error_line(main_sequence::USAGE_HINT);
            return USAGE_ERROR_STATUS;
        case options::Mode::show:
            main_sequence::show_command(request.directory);
        case options::Mode::set:
            main_sequence::refuse_unstorable_message(request.message);
            main_sequence::set_command(request.directory, request.message);
        case options::Mode::dialogue:
        case options::Mode::help_screen:
            break;
    }
    main_sequence::refuse_unstorable_message(request.message);
    console::start();
    main_sequence::run(request.mode == options::Mode::help_screen, request.directory, request.message);
}
