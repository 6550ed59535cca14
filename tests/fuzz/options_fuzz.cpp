// The argument parser under any arguments: the bytes split at each NUL into arguments, as argv hands them
// over, and the request checked against the rules worked out here on their own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry/options.h"
#include "fuzz_input.h"

namespace kestrel::fuzz {
namespace {

using options::Mode;

// Input with n NULs gives n + 1 arguments, empty ones included: "A\0\0B" gives "A", "" and "B",
// and a single NUL gives two empty arguments. Only empty input gives no arguments at all.
std::vector<std::string> arguments_of(std::string_view bytes) {
    std::vector<std::string> arguments;
    if (bytes.empty()) return arguments;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string_view::npos; start = end + 1)
        arguments.emplace_back(bytes.substr(start, end - start));
    // What follows the last NUL, or the whole input when there is none. After a trailing NUL,
    // start equals the size and substr gives an empty last argument.
    arguments.emplace_back(bytes.substr(start));
    return arguments;
}

// Where the operands begin when every option before them is --show, --set or --force: after those, and after
// one
// "--" if it comes next.
std::size_t first_operand(const std::vector<std::string>& arguments) {
    // Any other option would count as an operand here, so check calls this only after the usage,
    // version, usage_error and help_screen modes have returned.
    std::size_t next = 0;
    while (next < arguments.size() &&
           (arguments[next] == "--show" || arguments[next] == "--set" || arguments[next] == "--force"))
        ++next;
    // Just one "--" is skipped; a second is an operand. For "--set -- -- HI" the result is 2,
    // making "--" the directory and "HI" the message.
    if (next < arguments.size() && arguments[next] == "--") ++next;
    return next;
}

void check(const std::vector<std::string>& arguments, const options::Request& request) {
    require((request.mode == Mode::usage_error) == !request.error.empty(), "an error line only for an error");
    require(!request.force || request.mode == Mode::set, "--force only with --set");
    require(request.error.empty() || request.error.starts_with("kestrel: "),
            "the error line names the program");
    // The cast matters where char is signed: bytes from 0x80 up would be negative, compare below
    // 0x20 and be taken for control bytes.
    for (const char byte : request.error)
        require(static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F,
                "the error line holds no control byte");
    const bool lone_help = arguments.size() == 1 && (arguments[0] == "?" || arguments[0] == "/?");
    require((request.mode == Mode::help_screen) == lone_help, "the help screen for a lone ? or /? only");
    if (request.mode == Mode::usage || request.mode == Mode::version || request.mode == Mode::usage_error) {
        require(request.directory.empty() && request.message.empty(), "no operands without a run");
        return;
    }
    if (request.mode == Mode::help_screen) return;
    const std::size_t first = first_operand(arguments);
    // Reached for no arguments, or for options alone such as "--show"; returning here keeps
    // arguments[first] in range below.
    if (first >= arguments.size()) {
        require(request.directory.empty() && request.message.empty(), "no operands, no directory");
        return;
    }
    require(request.directory == arguments[first], "the directory is the first operand, whole");
    std::string message;
    for (std::size_t i = first + 1; i < arguments.size(); ++i) {
        // The position decides on the space, not whether message is still empty, so empty operands
        // keep their separators: "" and "B" after the directory give " B".
        if (i > first + 1) message += ' ';
        message += arguments[i];
    }
    require(request.message == message, "the message is the other operands joined by single spaces");
    if (request.mode == Mode::show) require(arguments.size() == first + 1, "--show takes the directory only");
    // Operands are counted rather than the message's length tested, so "--set", "AB", "" passes
    // with an empty message.
    if (request.mode == Mode::set) require(arguments.size() >= first + 2, "--set takes a message");
}

}  // namespace
}  // namespace kestrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel;
    const std::vector<std::string> arguments =
        fuzz::arguments_of(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::check(arguments, options::parse(arguments));
    return 0;
}
