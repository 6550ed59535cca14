// The confirmation of a candidate line.
#include "confirm/confirm.h"

#include <string>

#include "console/console.h"
#include "fitting/fitting.h"
#include "run/run_values.h"
#include "target/target.h"
#include "text/letter_case.h"

namespace kestrel::confirm {

namespace {

// The last key taken at the question, the confirmation's own value for the run.
std::string answer;

constexpr char ROW_UP[] = "\x1e";  // byte 30: one row up, the column kept
constexpr std::string_view QUESTION = "Save Changes (Y/N/Q)? ";
constexpr std::string_view SAVED = "Saver line changed...";
// The outcome row after a save: the message and these spaces, 31 columns.
constexpr std::size_t SPACES_AFTER_SAVED = 10;
// The tidying blanks the candidate's row (its label and a fitted line) and the question without its closing
// space, where the cursor waited.
constexpr std::size_t CANDIDATE_ROW_WIDTH = fitting::NEW_LINE_LABEL.size() + target::SAVER_LINE_WIDTH;
constexpr std::size_t QUESTION_WIDTH = QUESTION.size() - 1;

// Upper-cased and compared whole, so an extended key (two bytes) never matches.
bool answer_is(char letter) {
    return answer.size() == 1 && text::upper_case(answer[0]) == letter;
}

void tidy_confirmation_rows();

}  // namespace

Outcome confirm_change() {
    console::show_cursor(true);
    console::print_text(QUESTION);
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
    // The candidate was fitted when it was shown, so the field is always replaced whole.
    target::write_saver_line(main_sequence::target_path, main_sequence::new_line);
    console::print_line("");
    console::print_text(SAVED);
    console::print_line(std::string(SPACES_AFTER_SAVED, ' '));
    target::close_target_file();
    return Outcome::settled;
}

namespace {

// Blanks the candidate row and the question, leaving the print position at column 1 of the row above the
// candidate's.
void tidy_confirmation_rows() {
    console::print_line("");
    console::print_text(ROW_UP);
    console::print_text(ROW_UP);
    console::print_line(std::string(CANDIDATE_ROW_WIDTH, ' '));
    console::print_text(std::string(QUESTION_WIDTH, ' '));
    console::print_text(ROW_UP);
    console::print_text(ROW_UP);
    console::print_line(ROW_UP);
}

}  // namespace

}  // namespace kestrel::confirm
