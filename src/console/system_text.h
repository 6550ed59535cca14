// The system's own text (the command line, path names, what a terminal or a file is sent) against the board's
// code page 437, under a conversion that the caller hands over: the system's, or any other for a test.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/encoding.h"

namespace kestrel::system_text {

// A character of the system's text that the saver line cannot hold: a control character, a glyph that stands
// for a control byte (☺ for 0x01: stored, the byte would act on the board's screen instead of showing), or
// one that code page 437 lacks. The house glyph ⌂ is byte 0x7F, which shows, and is stored.
struct Unstorable {
    enum class Control { none, character, glyph };
    std::size_t position = 0;            // counted in characters from 1
    std::optional<char32_t> code_point;  // none for bytes that form no character of the encoding
    std::string bytes;                   // as the system wrote it
    Control control = Control::none;
    unsigned char control_byte = 0;  // for a glyph: the byte it stands for
};

// The first such character of `text`, in the conversion's encoding, if there is one.
std::optional<Unstorable> first_unstorable(const encoding::Conversion& conversion, std::string_view text);

// Text of the system (the command line) as code page 437. Only for text that first_unstorable passed.
std::string text_from_system(const encoding::Conversion& conversion, std::string_view text);
// Code page 437 text as the screen shows it, for a terminal or a file: each byte as its glyph in the system's
// encoding or, where the encoding lacks it, as a like ASCII character (é as e, box drawing as + - |); a blank
// for byte 0. No stored byte reaches a terminal raw. Under a conversion whose glyphs are filled: the
// locale's, the Windows console's, own_conversion's; DOS's own conversion fills none, since its screen and
// its standard output take the bytes themselves and nothing there asks for their glyphs.
std::string text_as_shown(const encoding::Conversion& conversion, std::string_view text);

}  // namespace kestrel::system_text
