// The console services of the dialogue: the nine operations of a DOS text screen and keyboard, over the
// screen model and the terminal. Every screen and keyboard action of the program goes through here.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::console {

// Takes over the terminal (raw input, hidden cursor) or, when standard output is no terminal, keeps the
// screen in memory. Called once, before anything else of the console.
void start();

// The nine operations.
void clear_screen();
void move_cursor(int row, int col);
void show_cursor(bool visible);
void print_text(std::string_view text);
void print_line(std::string_view text);
void tab_to(int column);
std::string read_line(std::string_view prompt);
std::string poll_key();  // no wait; empty when no key waits
void beep();

// The directory prompt's line where the system's names are not code page 437 (POSIX, Windows): the system's
// characters, any that a name may hold, one cell each (its glyph, or the ASCII letter it looks like, or "?").
struct TypedCharacters {
    std::u32string line;
    bool tab = false;  // Tab ended the wait (where the line hands it back): resume_characters goes on
};

// As read_line, on a line of characters; Tab comes back with the line typed so far where `hands_back_tab`.
TypedCharacters read_characters(std::string_view prompt, bool hands_back_tab);

// Goes on editing the line that Tab handed back, with `line` in its place and the editing point at its end.
// A `line` longer than a typed line may be is refused with a beep, and the line typed so far stays.
TypedCharacters resume_characters(std::u32string_view line);

// Blocks until a key is there and takes it, using no processor time while it waits. At the end of the input
// it ends the program as a break at a prompt does.
std::string wait_key();

// Blocks until a key is there without taking it; false at the end of the input.
bool await_key();

// Shows the screen as it stands, then sleeps for `ms` milliseconds.
void pause(int ms);

// Drops every key typed ahead.
void discard_typed_ahead();

// Writes text as a DOS console shows raw output, outside the writing rules: carriage return to column 1, line
// feed one row down, every other byte shown. The error report goes out this way. Before start() (no dialogue)
// it goes to standard error instead, as plain lines.
void write_report(std::string_view text);

// start() was called: what ends the run is told on the dialogue's screen (or its transcript).
bool dialogue_started();

// The dialogue was started, and both standard input and standard output are the terminal, so a key wait can
// be seen and answered.
bool is_interactive();

// One line on standard error, for what cannot be said on the dialogue's screen. Needs no start().
void write_error_line(std::string_view line);
// Text on standard output as it is, where no dialogue is drawn (--help, --version, --show). Needs no
// start().
void write_output(std::string_view text);

// Ctrl-C or Ctrl-Break at a typed line: "*Break*", "Hit any key to return to system", a key, exit status 0.
[[noreturn]] void break_program();

// Shows the cursor at the print position, gives the terminal back as it was and ends with `status`. Before
// start() it only ends. A failed write to standard output is named on standard error first; without a
// dialogue it turns status 0 into 1.
[[noreturn]] void end_program(int status);

}  // namespace kestrel::console
