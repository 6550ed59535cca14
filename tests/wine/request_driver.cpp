// Writes what the program reads from its own command line to standard output: the mode, the directory and
// the message, one a line.
#include <windows.h>

#include <string>

#include "entry/command_line.h"
#include "entry/options.h"

namespace {

const char* mode_name(kestrel::options::Mode mode) {
    using kestrel::options::Mode;
    switch (mode) {
        case Mode::dialogue:
            return "dialogue";
        case Mode::help_screen:
            return "help_screen";
        case Mode::usage:
            return "usage";
        case Mode::version:
            return "version";
        case Mode::show:
            return "show";
        case Mode::set:
            return "set";
        case Mode::usage_error:
            return "usage_error";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kestrel;
    const options::Request request = options::parse(command_line::arguments(argc, argv));
    const std::string out =
        std::string(mode_name(request.mode)) + "\n" + request.directory + "\n" + request.message + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
}
