// The digits and the letter case of the lines the program writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/hex.h"
#include "text/letter_case.h"

namespace kestrel::text {
namespace {

TEST(AppendHex, WritesTheLastDigitsMostSignificantFirstInUpperCase) {
    struct Case {
        std::uint32_t value;
        int digits;
        std::string shown;
    };
    const Case cases[] = {
        {0x0, 2, "00"},          {0x7F, 2, "7F"},        {0xAB, 2, "AB"},
        {0x1000, 4, "1000"},     {0x0150, 4, "0150"},    {0xFFFF, 4, "FFFF"},
        {0x10FFFF, 6, "10FFFF"}, {0x1F600, 6, "01F600"}, {0x12345, 4, "2345"},  // only the digits asked for
    };
    for (const Case& c : cases) {
        std::string text = "at ";
        append_hex(text, c.value, c.digits);
        EXPECT_EQ(text, "at " + c.shown) << c.value;
    }
}

TEST(UpperCase, ChangesOnlyLettersAToZ) {
    EXPECT_EQ(upper_case("hello, World 9z"), "HELLO, WORLD 9Z");
    EXPECT_EQ(upper_case("\x82t\xe9"), "\x82T\xe9");  // code page 437 letters stay
    EXPECT_EQ(upper_case("`{@["), "`{@[");            // the neighbours of the letters stay
}

}  // namespace
}  // namespace kestrel::text
