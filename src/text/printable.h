// Names and text as a line on standard error shows them: a control byte would break the line or move the
// terminal's cursor.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::text {

// `text` with each control byte (below 32, and 127) as \xHH.
std::string printable(std::string_view text);

}  // namespace kestrel::text
