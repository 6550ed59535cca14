// The plain data that the console core and a platform's terminal edge hand each other; no functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::terminal_edge {

// A screen's size as the system tells it; 0 for a side it does not know.
struct Size {
    int rows = 0;
    int cols = 0;
};

// What the standard streams are, found before anything of the terminal is changed.
struct Streams {
    bool input_terminal = false;
    bool output_terminal = false;
    // The screen is drawn on a terminal: standard output's or, with standard output redirected, the one on
    // standard input.
    bool drawn = false;
    // The shell has job control and the terminal is the controlling one: Ctrl-Z suspends.
    bool job_control = false;
    // The terminal's output turns a line feed into carriage return and line feed.
    bool newline_returns = false;
    Size size;
};

// The bytes that set the dialogue's modes on the terminal and clear them again, handed over at the start, so
// that the way out on a signal can write them without asking anyone.
struct Modes {
    std::string dialogue;     // at the start and after a stop
    std::string cleared;      // given back: what `dialogue` set
    std::string show_cursor;  // given back after a frame hid the cursor
    std::string own_shape;    // given back after a frame shaped the cursor
};

// The fields of one key event record of the Windows console.
struct KeyRecord {
    bool key_down = true;
    std::uint16_t repeat_count = 1;
    std::uint16_t virtual_key = 0;
    char16_t unit = 0;  // the UTF-16 unit it types, 0 for none
    std::uint32_t control_state = 0;
};

// What a wait for input brought.
struct Input {
    std::string bytes;  // as read from a terminal or a redirected standard input
    // The Windows console: the key records read together, and the Ctrl-C and Ctrl-Break events that its
    // control handler saw.
    std::vector<KeyRecord> records;
    int ctrl_c = 0;
    int breaks = 0;
    // DOS's console: the keyboard buffer's entry that a look took, its scan code in the high byte and its
    // character in the low one; `breaks` and `ctrl_c` the Ctrl-Break and Ctrl-C handlers' notes.
    std::optional<std::uint16_t> entry;
    bool ended = false;    // the end of the input, or an input error
    bool resized = false;  // the terminal's size changed: `size`
    Size size;
    bool continued = false;  // the program went on after a stop and took the terminal back
};

}  // namespace kestrel::terminal_edge
