// The locale figures of the benchmarks: under UTF-8, the program's own code page 437 table against the C
// library's converter (iconv, code page 437 as IBM437) for the two jobs a run gives it: building the glyph of
// every byte for the terminal once at the start, and turning the system's text (a command-line message, a
// typed character) into the board's bytes. Prints "name value" lines, nanoseconds per job.
#include <iconv.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "console/cp437.h"
#include "console/encoding.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int ROUNDS = 20000;
// A message as a sysop types it, with the accents and signs the board's code page holds.
const std::string MESSAGE = "Café Zürich · 20° · £5 ░▒▓";

std::string converted(iconv_t converter, std::string text) {
    char out[256];
    char* in_next = text.data();
    std::size_t in_left = text.size();
    char* out_next = out;
    std::size_t out_left = sizeof out;
    iconv(converter, &in_next, &in_left, &out_next, &out_left);
    return std::string(out, static_cast<std::size_t>(out_next - out));
}

template <typename Job>
double ns_per_round(Job job) {
    std::size_t keep = 0;
    const auto start = Clock::now();
    for (int round = 0; round < ROUNDS; ++round)
        keep += job();
    const auto took = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    if (keep == 0) std::puts("nothing converted");
    return took / ROUNDS;
}

void print(const char* name, double value) {
    std::printf("%s %.0f\n", name, value);
}

}  // namespace

int main() {
    using namespace kestrel;
    print("own_glyph_table_ns",
          ns_per_round([] { return encoding::own_conversion(encoding::Kind::utf8).shown[0x82].size(); }));
    print("iconv_glyph_table_ns", ns_per_round([] {
              const iconv_t from_437 = iconv_open("UTF-8", "IBM437");
              const iconv_t from_utf8 = iconv_open("UTF-8", "UTF-8");
              encoding::Glyphs glyphs;
              for (unsigned byte = 1; byte <= 0xFF; ++byte) {
                  const auto b = static_cast<unsigned char>(byte);
                  glyphs[byte] = byte < 0x20 || byte == 0x7F ? converted(from_utf8, cp437::glyph_utf8(b))
                                                             : converted(from_437, std::string(1, char(b)));
              }
              iconv_close(from_437);
              iconv_close(from_utf8);
              return glyphs[0x82].size();
          }));
    print("own_message_ns", ns_per_round([] { return cp437::from_utf8(MESSAGE, '?').size(); }));
    const iconv_t to_437 = iconv_open("IBM437", "UTF-8");
    print("iconv_message_ns", ns_per_round([&] {
              iconv(to_437, nullptr, nullptr, nullptr, nullptr);
              return converted(to_437, MESSAGE).size();
          }));
    iconv_close(to_437);
    // A run converts its message once, so the converter is opened for it.
    print("iconv_message_with_open_ns", ns_per_round([] {
              const iconv_t converter = iconv_open("IBM437", "UTF-8");
              const std::size_t size = converted(converter, MESSAGE).size();
              iconv_close(converter);
              return size;
          }));
    std::printf("message_characters %zu\n", cp437::from_utf8(MESSAGE, '?').size());
}
