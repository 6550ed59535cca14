// The question "Save Changes (Y/N/Q)? " under the candidate, the tidying of its two rows, and acting on the
// answer: Y writes the field, N asks for another line, Q leaves BBS.EXE alone.
#pragma once

namespace kestrel::confirm {

enum class Outcome {
    ask_again,  // N: the prompt for a new line follows, on the same rows
    settled,    // Y or Q: the outcome is shown and the credits follow
};

Outcome confirm_change();

}  // namespace kestrel::confirm
