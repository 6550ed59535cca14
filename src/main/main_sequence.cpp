// The main sequence. The order of the steps below is the order of the rows on the screen.
#include "main/main_sequence.h"

#include "confirm/confirm.h"
#include "console/console.h"
#include "console/encoding.h"
#include "console/system_text.h"
#include "fitting/fitting.h"
#include "main/directory_prompt.h"
#include "run/run_values.h"
#include "target/target.h"
#include "text/letter_case.h"

namespace kestrel::main_sequence {

std::string install_dir;  // the directory that holds BBS.EXE, ending in target::DIRECTORY_END
short tail_found = 0;
short prompt_found = 0;

namespace {

// install_dir ended in one target::DIRECTORY_END, target_path the name of BBS.EXE in it; whether it is there.
short check_install_dir() {
    const target::Board board = target::look_for_board(install_dir);
    target_path = board.path;
    install_dir.assign(target_path, 0, target_path.size() - target::BOARD_FILE.size());
    return board.found;
}

void take_command_line(const std::string& directory, const std::string& message) {
    // The message is shouted, as the DOS prompt hands it over and the board shows it; the directory keeps its
    // letter case, which this system's file names need.
    new_line = text::upper_case(system_text::text_from_system(encoding::system_conversion(), message));
    if (directory.empty()) return;
    install_dir = directory;
    tail_found = check_install_dir();
    if (tail_found != target::TRUE_VALUE) install_dir.clear();
}

void ask_for_directory() {
    while (install_dir.empty()) {
        console::move_cursor(1, 1);
        install_dir = read_directory("Path to BBS.EXE: ");
        prompt_found = check_install_dir();
        if (prompt_found == target::TRUE_VALUE) return;
        console::beep();
        install_dir.clear();
    }
}

void show_stored_line() {
    stored_line = std::string(target::SAVER_LINE_WIDTH, ' ');
    target::read_saver_line(target_path, stored_line);
    console::print_text("Old saver line for TriBBS = ");
    console::print_line(stored_line);
    target::close_target_file();
}

}  // namespace

void run(bool help_screen, const std::string& directory, const std::string& message) {
    console::clear_screen();
    if (help_screen) show_help();
    console::clear_screen();
    console::tab_to(44);
    console::print_line("Another great program from HALCYONIX!");

    take_command_line(directory, message);
    ask_for_directory();
    show_stored_line();

    fitting::enter_new_line();
    // N asks again on the same rows, as often as the user likes.
    while (confirm::confirm_change() == confirm::Outcome::ask_again)
        fitting::ask_new_line();
    show_credits();

    target::close_target_file();
    console::end_program(0);
}

}  // namespace kestrel::main_sequence
