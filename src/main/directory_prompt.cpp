// The directory prompt where the system's names are not code page 437 (POSIX, Windows): the line of the
// system's characters, Tab completion of the last directory name, and "~" for a home directory.
#include "main/directory_prompt.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/console.h"
#include "console/encoding.h"
#include "console/system_characters.h"
#include "target/target.h"

namespace kestrel::main_sequence {

namespace {

constexpr char32_t HOME_MARK = U'~';
constexpr char32_t SLASH = U'/';

std::string to_system(std::u32string_view characters) {
    return system_characters::to_system(encoding::system_conversion(), characters);
}

// The names of the directories in `directory` (the system's text) that begin with `start`. A name holding a
// control character, or bytes that form no character of the locale, could not be shown or typed, so it is
// left out; names starting with "." only when `start` does, as a shell offers them.
std::vector<std::u32string> fitting_names(const std::string& directory, std::u32string_view start) {
    std::vector<std::u32string> names;
    for (const std::string& name : target::directories_in(directory)) {
        const std::optional<std::u32string> shown =
            system_characters::from_system(encoding::system_conversion(), name);
        if (!shown) continue;
        if (shown->starts_with(U'.') && !start.starts_with(U'.')) continue;
        if (shown->starts_with(start)) names.push_back(*shown);
    }
    return names;
}

std::size_t shared_length(const std::vector<std::u32string>& names) {
    std::size_t length = names.front().size();
    for (const std::u32string& name : names) {
        const auto differ = std::ranges::mismatch(names.front(), name);
        length = std::min(length, static_cast<std::size_t>(differ.in1 - names.front().begin()));
    }
    return length;
}

}  // namespace

std::string read_directory(std::string_view prompt) {
    const bool completes = target::completes_directories();
    console::TypedCharacters typed = console::read_characters(prompt, completes);
    while (typed.tab) {
        const Completion completion = complete_directory(typed.line);
        if (completion.beep) console::beep();
        typed = console::resume_characters(completion.line);
    }
    return completes ? expand_home(to_system(typed.line)) : to_system(typed.line);
}

std::string expand_home(const std::string& path) {
    if (!path.starts_with('~')) return path;
    const std::size_t slash = path.find('/');
    const std::optional<std::string> home = target::home_directory(path.substr(1, slash - 1));
    if (!home) return path;
    return *home + (slash == std::string::npos ? "" : path.substr(slash));
}

Completion complete_directory(std::u32string_view typed) {
    const std::size_t slash = typed.rfind(SLASH);
    const std::u32string head(typed.substr(0, slash == std::u32string_view::npos ? 0 : slash + 1));
    const std::u32string_view start = typed.substr(head.size());
    // "~" or "~user" alone: its home directory, once it is known, goes on with a "/".
    if (head.empty() && start.starts_with(HOME_MARK)) {
        const bool known = target::home_directory(to_system(start.substr(1))).has_value();
        return known ? Completion{std::u32string(typed) + SLASH, false}
                     : Completion{std::u32string(typed), true};
    }
    const std::string directory = head.empty() ? "." : expand_home(to_system(head));
    const std::vector<std::u32string> names = fitting_names(directory, start);
    if (names.empty()) return {std::u32string(typed), true};
    if (names.size() == 1) return {head + names.front() + SLASH, false};
    return {head + names.front().substr(0, shared_length(names)), true};
}

}  // namespace kestrel::main_sequence
