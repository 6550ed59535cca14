// KESTREL: shows the saver line stored in a TriBBS 3.xx board's BBS.EXE and replaces it after the sysop
// confirms; for a script, --show and --set read and replace it with no dialogue.
#include "console/console.h"
#include "entry/command_line.h"
#include "entry/options.h"
#include "entry/refusal.h"
#include "entry/script_commands.h"
#include "entry/usage.h"
#include "main/main_sequence.h"

namespace {

constexpr int USAGE_ERROR_STATUS = 2;

}  // namespace

int main(int argc, char** argv) {
    using namespace kestrel;
    const options::Request request = options::parse(command_line::arguments(argc, argv));
    switch (request.mode) {
        case options::Mode::usage:
            console::write_output(usage::help_text());
            console::end_program(0);
        case options::Mode::version:
            console::write_output(usage::version_text());
            console::end_program(0);
        case options::Mode::usage_error:
            console::write_error_line(request.error);
            console::write_error_line(usage::HINT);
            return USAGE_ERROR_STATUS;
        case options::Mode::show:
            script_commands::show_command(request.directory);
        case options::Mode::set:
            refusal::refuse_unstorable_message(request.message);
            script_commands::set_command(request.directory, request.message, request.force);
        case options::Mode::dialogue:
        case options::Mode::help_screen:
            break;
    }
    refusal::refuse_unstorable_message(request.message);
    console::start();
    main_sequence::run(request.mode == options::Mode::help_screen, request.directory, request.message);
}
