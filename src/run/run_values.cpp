// The values the dialogue's steps share, defined here below the steps that read and set them, so that each
// step links on what it stands on.
#include "run/run_values.h"

namespace kestrel::main_sequence {

std::string target_path;
std::string stored_line;
std::string new_line;

}  // namespace kestrel::main_sequence
