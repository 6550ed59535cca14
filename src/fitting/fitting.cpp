// Entering the new saver line.
#include "fitting/fitting.h"

#include "console/console.h"
#include "fitting/fit_saver_line.h"
#include "run/run_values.h"

namespace kestrel::fitting {

namespace {

using main_sequence::new_line;

void show_new_line() {
    console::print_text(NEW_LINE_LABEL);
    console::print_line(new_line);
}

}  // namespace

void enter_new_line() {
    if (new_line.empty()) {
        ask_new_line();
        return;
    }
    // The empty row stands where the prompt would have been. The message is shown as it will be written, so
    // what the sysop confirms is what the board gets, and it never runs past the candidate's row.
    console::print_line("");
    new_line = fit_saver_line(new_line);
    show_new_line();
}

void ask_new_line() {
    new_line = candidate_line(console::read_line("New saver line? "), main_sequence::stored_line);
    show_new_line();
}

}  // namespace kestrel::fitting
