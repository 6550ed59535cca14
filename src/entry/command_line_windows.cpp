// The arguments on Windows: the program's own command line, as Windows hands it over in UTF-16, split as
// CommandLineToArgvW splits it (the C runtime's argv is in the ANSI code page, which cannot hold every name),
// a quote in the directory ending it.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "entry/command_line.h"
#include "entry/options.h"

namespace kestrel::command_line {

namespace {

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, converted.data(), length, nullptr, nullptr);
    return converted;
}

}  // namespace

std::vector<std::string> arguments(int, const char* const*) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (words == nullptr) return arguments;
    // The first word is the program's name.
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8(words[i]));
    LocalFree(words);
    return options::with_quote_ending_directory(arguments);
}

}  // namespace kestrel::command_line
