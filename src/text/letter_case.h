// The letter case of the board's text: only a to z have capitals, as DOS names and the board's prompt know
// them; the other bytes of code page 437 stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::text {

// Letters a to z become A to Z; every other byte stays.
char upper_case(char byte);
std::string upper_case(std::string_view text);

}  // namespace kestrel::text
