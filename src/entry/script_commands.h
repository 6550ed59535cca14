// --show and --set: the saver line read or replaced for a script, with no dialogue and no terminal. A file
// operation that fails ends them through the error report, on standard error.
#pragma once

#include <string>

namespace kestrel::script_commands {

// The stored saver line on standard output as the screen shows it, in the system's encoding, and a line
// end; status 0.
[[noreturn]] void show_command(const std::string& directory);

// The message (already passed by the refusal) written as a line typed at the prompt would be: fitted, its
// letter case kept, flushed to the disk as the dialogue's Y does; status 0. Only over a saver line: where
// the file ends before the field's end, or (unless `force`) the field holds a byte that the program never
// writes there, nothing is written, one line on standard error says why, status 1.
[[noreturn]] void set_command(const std::string& directory, const std::string& message, bool force);

}  // namespace kestrel::script_commands
