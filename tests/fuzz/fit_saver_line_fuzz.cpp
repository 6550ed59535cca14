// The fitting of a typed answer to the saver-line field, for any bytes of any length.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fitting/fit_saver_line.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kestrel::fuzz::require;
    constexpr std::size_t WIDTH = 27;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string line = kestrel::fitting::fit_saver_line(text);
    require(line.size() == WIDTH, "always exactly 27 bytes");

    // The margin (27 - L) / 2 rounded to the nearest whole number, a half to the even neighbour, as the
    // floating-point unit rounds by default.
    const std::string_view kept = text.substr(0, WIDTH);
    const auto before =
        static_cast<std::size_t>(std::nearbyint(static_cast<double>(WIDTH - kept.size()) / 2));
    require(before <= WIDTH - kept.size(), "the margin leaves room for the text");
    require(line.substr(0, before).find_first_not_of(' ') == std::string::npos,
            "only spaces before the text");
    require(line.substr(before, kept.size()) == kept, "the text's first 27 bytes unchanged, in order");
    require(line.substr(before + kept.size()).find_first_not_of(' ') == std::string::npos,
            "only spaces after the text");

    require(kestrel::fitting::fit_saver_line(line) == line, "a fitted line fits unchanged");
    return 0;
}
