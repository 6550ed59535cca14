// The command tail under any bytes the system may hand over: read, split at the first space, upper-cased.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "entry/command_tail.h"
#include "fuzz_input.h"
#include "text/letter_case.h"

namespace kestrel::fuzz {
namespace {

// Together these checks leave one possible answer for each input: raw "  AB C\rX" passes only with
// the tail "AB C".
void check_read(std::string_view raw, const std::string& tail) {
    require(tail.empty() || tail.front() != ' ', "the tail never starts with a space");
    // The explicit length 2 keeps the NUL in the set; a view built from the literal alone would
    // stop before it and look for CR only.
    require(tail.find_first_of(std::string_view("\r\0", 2)) == std::string::npos,
            "the tail holds no CR or NUL");
    // Exactly the bytes after the leading spaces, up to the first CR or NUL or the end.
    std::size_t skipped = 0;
    while (skipped < raw.size() && raw[skipped] == ' ')
        ++skipped;
    // substr clips at the end of raw, so a tail longer than what is left fails the comparison.
    // Once this holds, end is at most raw.size().
    require(raw.substr(skipped, tail.size()) == tail, "the tail is the raw bytes after the spaces");
    const std::size_t end = skipped + tail.size();
    // The size test comes first so that raw[end] is read only inside the input.
    require(end == raw.size() || raw[end] == '\r' || raw[end] == '\0',
            "the tail ends only at CR, NUL or the end");
}

void check_split(const std::string& tail, const command_tail::TailSplit& split) {
    require(split.install_dir.find(' ') == std::string::npos, "the directory holds no space");
    // Relies on check_read having run first: a tail that does not start with a space has at least
    // one byte before its first space.
    require(tail.empty() || !split.install_dir.empty(), "a tail always gives a directory");
    if (tail.find(' ') == std::string::npos) {
        require(split.install_dir == tail && split.message.empty(),
                "without a space the tail is the directory");
        return;
    }
    // As the directory holds no space, this can hold only for a split at the first one. "AB  C"
    // must give "AB" and " C", the second space staying in the message; "AB " gives "AB" and an
    // empty message.
    require(split.install_dir + " " + split.message == tail,
            "directory, space and message give the tail back");
}

void check_upper_case(std::string_view text, const std::string& upper) {
    // Checked before the loop, which indexes upper by positions in text.
    require(upper.size() == text.size(), "upper-casing keeps the length");
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char byte = text[i];
        // Bytes from 0x80 up fall outside a to z whether char is signed or not, so they must come
        // back unchanged.
        const char expected = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
        require(upper[i] == expected, "upper-casing changes a to z only, each to its capital");
    }
}

}  // namespace
}  // namespace kestrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel;
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const std::string tail = command_tail::read_command_tail(raw);
    fuzz::check_read(raw, tail);

    const command_tail::TailSplit split = command_tail::split_command_tail(tail);
    fuzz::check_split(tail, split);

    const std::string upper = text::upper_case(tail);
    fuzz::check_upper_case(tail, upper);
    // Letters never become spaces, so upper-casing first splits at the same place.
    const command_tail::TailSplit upper_split = command_tail::split_command_tail(upper);
    fuzz::require(upper_split.install_dir == text::upper_case(split.install_dir) &&
                      upper_split.message == text::upper_case(split.message),
                  "upper-casing and splitting commute");
    return 0;
}
