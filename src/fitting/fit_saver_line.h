// Fitting a typed answer to the saver-line field: cut to the field's width, centred between spaces, filled to
// exactly that width.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::fitting {

// Exactly 27 bytes. The text's own bytes are never changed: spaces only go around them. An odd margin's half
// goes to the even neighbour (13.5 spaces give 14, 12.5 give 12).
std::string fit_saver_line(std::string_view text);

// The line that a message or a typed answer asks for: fitted, or the stored line where it is empty (an empty
// answer keeps what the board shows).
std::string candidate_line(std::string_view answer, std::string_view stored_line);

}  // namespace kestrel::fitting
