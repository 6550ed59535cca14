// The confirmation of a candidate line.
#include "confirm/confirm.h"

#include "console/console.h"
#include "fitting/fit_saver_line.h"
#include "fitting/fitting.h"
#include "main/main_sequence.h"
#include "target/target.h"

namespace kestrel::confirm {

std::string answer;

namespace {

constexpr char ROW_UP[] = "\x1e";  // byte 30: one row up, the column kept

// Upper-cased and compared whole, so an extended key (two bytes) never matches.
bool answer_is(char letter) {
    if (answer.size() != 1) return false;
    const char key =
        answer[0] >= 'a' && answer[0] <= 'z' ? static_cast<char>(answer[0] - 'a' + 'A') : answer[0];
    return key == letter;
}

}  // namespace

Outcome confirm_change() {
    console::show_cursor(true);
    console::print_text("Save Changes (Y/N/Q)? ");
    answer.clear();
    // Every other key, Enter and the extended keys included, is taken without a sound.
    while (!answer_is('Y') && !answer_is('N') && !answer_is('Q'))
        answer = console::wait_key();
    console::show_cursor(false);
    tidy_confirmation_rows();

    if (answer_is('N')) return Outcome::ask_again;
    if (answer_is('Q')) {
        console::print_line("");
        console::print_line("Program exited without change...");
        return Outcome::settled;
    }
    // The field is always replaced whole: a message from the command line is fitted as a typed answer is.
    target::write_saver_line(main_sequence::target_path, fitting::fit_saver_line(fitting::new_line));
    console::print_line("");
    console::print_text("Saver line changed...");
    console::print_line("          ");
    target::close_target_file();
    return Outcome::settled;
}

void tidy_confirmation_rows() {
    console::print_line("");
    console::print_text(ROW_UP);
    console::print_text(ROW_UP);
    console::print_line(std::string(55, ' '));
    console::print_text(std::string(21, ' '));
    console::print_text(ROW_UP);
    console::print_text(ROW_UP);
    console::print_line(ROW_UP);
}

}  // namespace kestrel::confirm
