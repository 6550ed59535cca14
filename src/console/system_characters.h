// The system's text as characters, for the directory prompt where names are not code page 437 bytes (POSIX,
// Windows): a name read from the system as the characters a line holds, and a typed line back as the system's
// text, whole, under the conversion that the caller hands over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/encoding.h"

namespace kestrel::system_characters {

// The characters of `text`; none when it holds bytes that form no character of the encoding, or a control
// character (no line could show it).
std::optional<std::u32string> from_system(const encoding::Conversion& conversion, std::string_view text);

// The characters in the system's encoding. Every character typed or listed has its form there; one that has
// none is written "?".
std::string to_system(const encoding::Conversion& conversion, std::u32string_view characters);

// One character in the system's encoding, or "?".
std::string form_of(const encoding::Conversion& conversion, char32_t character);

}  // namespace kestrel::system_characters
