// The answer at "Path to BBS.EXE: ". Where the system's names are not code page 437 bytes (POSIX, Windows),
// the line holds the system's characters, so any name can be typed, pasted and edited, and the path reaches
// the system whole. Where the system lists directories (POSIX), the prompt helps as a shell does, beyond the
// typed line of the console: Tab completes the directory name, and a leading "~" or "~user" names a home
// directory.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::main_sequence {

// The directory as typed, in the system's encoding, with a leading "~" expanded where the prompt completes.
std::string read_directory(std::string_view prompt);

// The prompt's help, where the line holds the system's characters (not on DOS):

// A leading "~" (the program's user) or "~user", up to the first "/" or the end, as that home directory;
// anything else, and a "~" whose home is unknown, unchanged. In the system's encoding.
std::string expand_home(const std::string& path);

// What Tab makes of a typed line (the system's characters): the directory name after its last "/" completed.
struct Completion {
    std::u32string line;
    bool beep = false;  // several names fit (the line runs to what they share) or none does
};
Completion complete_directory(std::u32string_view typed);

}  // namespace kestrel::main_sequence
