// Reading a fuzzer's bytes as a little program of choices, and stopping at once when a property fails.
// Past the end of the input every choice reads as zero, so any input is a whole program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kestrel::fuzz {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t used = 0;
};

inline bool at_end(const Input& in) {
    return in.used == in.size;
}

inline std::uint8_t take_byte(Input& in) {
    return at_end(in) ? 0 : in.data[in.used++];
}

// Up to `count` bytes, fewer at the end of the input.
inline std::string_view take_bytes(Input& in, std::size_t count) {
    const std::size_t taken = count < in.size - in.used ? count : in.size - in.used;
    const std::string_view bytes(reinterpret_cast<const char*>(in.data + in.used), taken);
    in.used += taken;
    return bytes;
}

// A small signed number, mostly near the range that matters, now and then far outside it.
inline int take_number(Input& in) {
    const auto low = static_cast<std::int8_t>(take_byte(in));
    if (low != -128) return low;
    const int high = take_byte(in);
    return static_cast<std::int16_t>(high << 8 | take_byte(in)) * 1000;
}

// Ends the run as a crash, so the fuzzer keeps the input that broke the property.
inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

}  // namespace kestrel::fuzz
