// The command tail on Windows: the program's own command line, as Windows hands it over, after the program's
// name. The name ends at its closing quote when it starts with one, otherwise at the first space or tab.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "main/command_line.h"
#include "main/command_tail.h"

namespace kestrel::main_sequence {

namespace {

std::wstring_view after_program_name(std::wstring_view line) {
    if (!line.empty() && line.front() == L'"') {
        const std::size_t closing = line.find(L'"', 1);
        return closing == std::wstring_view::npos ? std::wstring_view() : line.substr(closing + 1);
    }
    const std::size_t end = line.find_first_of(L" \t");
    return end == std::wstring_view::npos ? std::wstring_view() : line.substr(end);
}

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, converted.data(), length, nullptr, nullptr);
    return converted;
}

}  // namespace

std::string system_command_tail(int, const char* const*) {
    return upper_case(read_command_tail(utf8(after_program_name(GetCommandLineW()))));
}

}  // namespace kestrel::main_sequence
