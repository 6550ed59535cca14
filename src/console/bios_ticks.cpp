// Milliseconds to ticks of the BIOS clock: 182 ticks in 10,000 ms.
#include "console/bios_ticks.h"

namespace kestrel::bios_ticks {

std::uint16_t ticks_for(int ms) {
    return static_cast<std::uint16_t>((ms * 182L + 9999) / 10000);
}

}  // namespace kestrel::bios_ticks
