// --show and --set, on the same run values and file operations as the dialogue.
#include "entry/script_commands.h"

#include "console/console.h"
#include "console/encoding.h"
#include "console/system_text.h"
#include "fitting/fit_saver_line.h"
#include "main/main_sequence.h"
#include "target/target.h"
#include "text/printable.h"

namespace kestrel::script_commands {

namespace {

using main_sequence::check_install_dir;
using main_sequence::install_dir;
using main_sequence::new_line;
using main_sequence::stored_line;
using main_sequence::target_path;

constexpr int DONE_STATUS = 0;
constexpr int NO_BOARD_STATUS = 1;

// The board's BBS.EXE as target_path, or the end with status 1: a script asked for a board that is not
// there, and nothing is created. A board that the system would not let the program look for is not missing:
// the open that follows fails with its report, so that the sysop fixes the permission.
void take_board(const std::string& directory) {
    install_dir = directory;
    if (check_install_dir() == target::TRUE_VALUE || target::board_unreachable()) return;
    std::string line = "kestrel: no BBS.EXE in ";
    line += text::printable(directory);
    console::write_error_line(line);
    console::end_program(NO_BOARD_STATUS);
}

void read_stored_line() {
    stored_line = std::string(target::SAVER_LINE_WIDTH, ' ');
    target::read_saver_line(target_path, stored_line);
    target::close_target_file();
}

}  // namespace

void show_command(const std::string& directory) {
    take_board(directory);
    read_stored_line();
    console::write_output(system_text::text_as_shown(encoding::system_conversion(), stored_line) + "\n");
    console::end_program(DONE_STATUS);
}

void set_command(const std::string& directory, const std::string& message) {
    take_board(directory);
    // Read first, as the dialogue does: an empty message keeps the stored line, as an empty typed line does.
    read_stored_line();
    new_line =
        message.empty()
            ? stored_line
            : fitting::fit_saver_line(system_text::text_from_system(encoding::system_conversion(), message));
    target::write_saver_line(target_path, new_line);
    target::close_target_file();
    console::end_program(DONE_STATUS);
}

}  // namespace kestrel::script_commands
