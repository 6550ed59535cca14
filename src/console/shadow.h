// What the platform edge was last handed, so that the next frame holds only what changed since.
#pragma once

#include <vector>

#include "console/presentation.h"
#include "console/screen.h"

namespace kestrel::shadow {

struct Shadow {
    std::vector<unsigned char> cells;  // empty until the first frame
};

// The frame that brings the edge from what it was last handed to the model, with the cursor at the print
// position when `cursor_visible`. `whole`: the edge asked for the whole screen again, as after a resize.
// Takes the model's bells and its cleared mark; the shadow becomes the model.
presentation::Frame next_frame(Shadow& shadow, screen::Screen& s, bool cursor_visible, bool whole);

}  // namespace kestrel::shadow
