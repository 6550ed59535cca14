// The directory prompt: Tab completion of the last directory name, and "~" for a home directory.
#include "main/directory_prompt.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/console.h"
#include "console/encoding.h"
#include "console/system_text.h"
#include "target/target.h"

namespace kestrel::main_sequence {

namespace {

constexpr char HOME_MARK = '~';
constexpr char SLASH = '/';

// The names of the directories in `directory` (code page 437) that begin with `start`. A name the board's
// code page cannot show could not be typed either, so it is left out; names starting with "." only when
// `start` does, as a shell offers them.
std::vector<std::string> fitting_names(const std::string& directory, std::string_view start) {
    std::vector<std::string> names;
    for (const std::string& name : target::directories_in(directory)) {
        if (system_text::first_unstorable(encoding::system_conversion(), name)) continue;
        const std::string shown = system_text::text_from_system(encoding::system_conversion(), name);
        if (shown.starts_with('.') && !start.starts_with('.')) continue;
        if (shown.starts_with(start)) names.push_back(shown);
    }
    return names;
}

std::size_t shared_length(const std::vector<std::string>& names) {
    std::size_t length = names.front().size();
    for (const std::string& name : names) {
        const auto differ = std::ranges::mismatch(names.front(), name);
        length = std::min(length, static_cast<std::size_t>(differ.in1 - names.front().begin()));
    }
    return length;
}

}  // namespace

std::string read_directory(std::string_view prompt) {
    if (!target::completes_directories())
        return system_text::text_to_system(encoding::system_conversion(), console::read_line(prompt));
    console::TypedLine typed = console::read_line_handing_back_tab(prompt);
    while (typed.tab) {
        const Completion completion = complete_directory(typed.line);
        if (completion.beep) console::beep();
        typed = console::resume_line(completion.line);
    }
    return expand_home(system_text::text_to_system(encoding::system_conversion(), typed.line));
}

std::string expand_home(const std::string& path) {
    if (!path.starts_with(HOME_MARK)) return path;
    const std::size_t slash = path.find(SLASH);
    const std::optional<std::string> home = target::home_directory(path.substr(1, slash - 1));
    if (!home) return path;
    return *home + (slash == std::string::npos ? "" : path.substr(slash));
}

Completion complete_directory(std::string_view typed) {
    const std::size_t slash = typed.rfind(SLASH);
    const std::string head(typed.substr(0, slash == std::string_view::npos ? 0 : slash + 1));
    const std::string_view start = typed.substr(head.size());
    // "~" or "~user" alone: its home directory, once it is known, goes on with a "/".
    if (head.empty() && start.starts_with(HOME_MARK)) {
        const bool known = target::home_directory(
                               system_text::text_to_system(encoding::system_conversion(), start.substr(1)))
                               .has_value();
        return known ? Completion{std::string(typed) + SLASH, false} : Completion{std::string(typed), true};
    }
    const std::string directory =
        head.empty() ? "." : expand_home(system_text::text_to_system(encoding::system_conversion(), head));
    const std::vector<std::string> names = fitting_names(directory, start);
    if (names.empty()) return {std::string(typed), true};
    if (names.size() == 1) return {head + names.front() + SLASH, false};
    return {head + names.front().substr(0, shared_length(names)), true};
}

}  // namespace kestrel::main_sequence
