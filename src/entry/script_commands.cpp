// --show and --set, on the same file operations as the dialogue, each on its own values: the dialogue's are
// the dialogue's steps' alone.
#include "entry/script_commands.h"

#include "console/console.h"
#include "console/encoding.h"
#include "console/system_text.h"
#include "entry/options.h"
#include "fitting/fit_saver_line.h"
#include "target/target.h"

namespace kestrel::script_commands {

namespace {

constexpr int DONE_STATUS = 0;
constexpr int NO_BOARD_STATUS = 1;

// The name of the board's BBS.EXE, or the end with status 1: a script asked for a board that is not there,
// and nothing is created. A board that the system would not let the program look for is not missing: the
// open that follows fails with its report, so that the sysop fixes the permission.
std::string take_board(const std::string& directory) {
    const target::Board board = target::look_for_board(directory);
    if (board.found == target::TRUE_VALUE || target::board_unreachable()) return board.path;
    std::string line = "kestrel: no BBS.EXE in ";
    line += options::printable(directory);
    console::write_error_line(line);
    console::end_program(NO_BOARD_STATUS);
}

std::string read_stored_line(const std::string& path) {
    std::string stored_line(target::SAVER_LINE_WIDTH, ' ');
    target::read_saver_line(path, stored_line);
    target::close_target_file();
    return stored_line;
}

}  // namespace

void show_command(const std::string& directory) {
    const std::string stored_line = read_stored_line(take_board(directory));
    console::write_output(system_text::text_as_shown(encoding::system_conversion(), stored_line) + "\n");
    console::end_program(DONE_STATUS);
}

void set_command(const std::string& directory, const std::string& message) {
    const std::string path = take_board(directory);
    // Read first, as the dialogue does: an empty message keeps the stored line, as an empty typed line does.
    const std::string stored_line = read_stored_line(path);
    const std::string new_line = fitting::candidate_line(
        system_text::text_from_system(encoding::system_conversion(), message), stored_line);
    target::write_saver_line(path, new_line);
    target::close_target_file();
    console::end_program(DONE_STATUS);
}

}  // namespace kestrel::script_commands
