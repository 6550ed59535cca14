// Milliseconds to ticks of the BIOS clock (18.2 a second, one every 54.9 ms), rounded up.
#include "console/bios_ticks.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <vector>

namespace kestrel::bios_ticks {
namespace {

TEST(BiosTicksTest, WholeTicksRoundedUp) {
    struct Row {
        int ms;
        std::uint16_t ticks;
    };
    const std::vector<Row> rows = {
        {0, 0},   {1, 1},     {50, 1},    {54, 1},      {55, 2},       {109, 2},
        {110, 3}, {1000, 19}, {1500, 28}, {10000, 182}, {60000, 1092},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ticks_for(row.ms), row.ticks) << row.ms << " ms";
}

}  // namespace
}  // namespace kestrel::bios_ticks
