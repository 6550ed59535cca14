// A message on the command line that the saver line cannot hold is refused before anything is drawn or
// written: the board would show something else than the sysop typed.
#pragma once

#include <string>

#include "console/system_text.h"

namespace kestrel::refusal {

// The line that names the refused character and where it stands in the message.
std::string line_for(const system_text::Unstorable& found);

// Ends the program with status 2 and that line on standard error when the command line's message holds a
// control character or one that code page 437 lacks; otherwise returns.
void refuse_unstorable_message(const std::string& message);

}  // namespace kestrel::refusal
