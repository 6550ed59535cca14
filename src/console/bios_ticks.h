// Time on DOS is the BIOS clock, which ticks 18.2 times a second.
#pragma once

#include <cstdint>

namespace kestrel::bios_ticks {

// The ticks that a wait of `ms` milliseconds (0 or more) takes at least: whole ticks, rounded up, so that no
// wait ends early.
std::uint16_t ticks_for(int ms);

}  // namespace kestrel::bios_ticks
