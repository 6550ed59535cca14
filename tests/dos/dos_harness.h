// Runs KESTREL.COM in an emulated DOS: each run a fresh folder that is drive C:, holding the program, the
// board, a key file and a RUN.BAT that runs KESTREL with standard input from the key file, records its
// ERRORLEVEL and then runs DUMP.COM, which reads the text screen and the cursor back from video memory.
// Headless DOSBox 0.74 mounts the folder; DOSBox-X (the npm package `emulators`, in Node) is handed the
// files and gives back what the run left, and mounts a subfolder D, when there is one, as the read-only
// drive D:. Every run is bounded in time, and only the emulator the harness
// started is ended, by its process id.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestrel::dos_test {

enum class Emulator { dosbox, dosbox_x };

struct Scenario {
    std::string program = "KESTREL";  // or CRIT, the critical-error check
    std::string tail = {};            // the command line after "KESTREL"
    std::string keys = {};            // standard input, from KEYS.TXT
    bool console_input = false;       // no redirection: keys only through `presses` (DOSBox-X)
    bool output_to_file = false;      // standard output into OUT.TXT
    // DOSBox-X's keyboard, one step a line: "type TEXT", "key NAME" (enter, left, insert, ...), "ctrl
    // LETTER", "ctrl-break", "wait MS", and "see ROW TEXT", which waits until the running screen's row ROW
    // reads TEXT (trailing blanks aside) and records the row as it then read in `seen`.
    std::vector<std::string> presses = {};
    std::string processor = {};       // DOSBox-X's cputype, "8086" or "286"; empty: a Pentium
    std::string setup = {};           // a batch line run first, such as VER SET 3 10 or MODE CON LINES=50
    std::string machine = "svga_s3";  // DOSBox 0.74's video card: hercules (mode 7 at B000h), cga, ega, ...
    bool unprivileged = false;        // DOSBox runs as nobody, who may not write a file the run keeps root's
};

struct Outcome {
    bool ended = false;             // the batch ran to its end
    bool ran = false;               // and the screen dump read the screen
    std::vector<std::string> rows;  // the text screen, code page 437, every row as wide as the screen
    int cursor_row = 0;             // from 1
    int cursor_col = 0;
    int cursor_start = 0;  // the cursor's scan lines; a start of 32 or more hides it
    int cursor_end = 0;
    int shape_before_start = 0;  // the cursor's shape when KESTREL started
    int shape_before_end = 0;
    // INT 1Bh, 23h and 24h (segment and offset each) before KESTREL ran and after it ended.
    std::vector<unsigned> vectors_before;
    std::vector<unsigned> vectors_after;
    bool key_left = false;  // a key was still waiting in the keyboard buffer after the run
    int ticks = 0;          // BIOS clock ticks (18.2 a second) from the batch's start to the run's end
    int speaker = -1;       // bits 0 and 1 of port 61h after the run: 0, the speaker silent
    int status = -1;        // ERRORLEVEL: 0, 1, 2 or 255, -1 when none of these
    std::string output;     // OUT.TXT, when standard output went there
    std::vector<std::string> seen;  // the rows that the "see" steps read, trailing blanks cut
    std::string log;                // what the emulator said, for a failure's message
};

// A fresh folder for drive C:, with KESTREL.COM, DUMP.COM and CRIT.COM in it. Removed by remove_drive.
std::filesystem::path make_drive();
void remove_drive(const std::filesystem::path& drive);

// Writes `bytes` as the file at `dos_path` (backslashes between folders) inside the drive, folders made.
std::filesystem::path put_file(const std::filesystem::path& drive, const std::string& dos_path,
                               const std::string& bytes);

Outcome run(const std::filesystem::path& drive, const Scenario& scenario, Emulator emulator);

// Rows as the screen shows them, for a failure's message.
std::string show(const Outcome& outcome);

}  // namespace kestrel::dos_test
