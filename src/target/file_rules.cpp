// The system's error numbers, the letter case of names, the write-protected disk, the superuser's trust in a
// board's directory, and the wildcards of Windows.
#include "target/file_rules.h"

#include <algorithm>

#include "text/letter_case.h"
#include "text/printable.h"

namespace kestrel::target {

Error error_for(const ErrorTable& table, int code, Step step) {
    for (const CodeMeaning& meaning : table.meanings) {
        if (meaning.code == code) return meaning.error;
    }
    const bool transfer = step == Step::read || step == Step::write;
    if ((transfer && table.transfer_refusal != 0 && code == table.transfer_refusal) ||
        (step == Step::seek && table.unnamed_at_seek_refused))
        return Error::seek_refused;
    return Error::other;
}

Failure named(Failure failure) {
    if (failure.code != 0) failure.error = error_for(error_table(), failure.code, failure.step);
    failure.code = 0;
    return failure;
}

bool better_other_case(std::string_view candidate, std::string_view name, std::string_view best) {
    const auto same_but_case = [](char a, char b) { return text::upper_case(a) == text::upper_case(b); };
    if (candidate == name || !std::ranges::equal(candidate, name, same_but_case)) return false;
    return best.empty() || candidate < best;
}

Error write_refusal(Error error, Error weakened_by) {
    const bool refused_by_access = error == Error::access_denied || error == Error::other;
    const bool held = weakened_by == Error::write_protected || weakened_by == Error::sharing;
    return held && refused_by_access ? weakened_by : error;
}

Changer who_may_change(std::uint32_t owner, bool group_writes, bool others_write) {
    if (others_write) return Changer::anyone;
    if (owner != 0) return Changer::owner;
    return group_writes ? Changer::group : Changer::superuser_only;
}

Distrust distrust(Changer changer, const Sighted& sighted) {
    if (changer == Changer::superuser_only) return Distrust::none;
    if (sighted.link) return Distrust::link;
    const bool others_file = !sighted.owned_by_directory_owner || sighted.owned_by_superuser;
    const bool other_names = sighted.regular && sighted.names > 1 && others_file;
    return other_names ? Distrust::other_names : Distrust::none;
}

std::string distrust_line(Distrust distrust, std::string_view path, std::string_view changer,
                          std::string_view owner) {
    std::string line = text::printable(path);
    if (distrust == Distrust::link) {
        line += " is a link";
    } else {
        line += " is a hard link to a file of ";
        line += text::printable(owner);
    }
    line += " in a directory that ";
    line += text::printable(changer);
    line += distrust == Distrust::link ? " can change: as root KESTREL does not follow it"
                                       : " can change: as root KESTREL does not open it";
    return line;
}

bool holds_wildcard(std::string_view path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    const bool prefixed = path.size() >= 4 && separator(path[0]) && separator(path[1]) &&
                          (path[2] == '?' || path[2] == '.') && separator(path[3]);
    if (prefixed) path.remove_prefix(4);
    return path.find_first_of("*?") != std::string_view::npos;
}

}  // namespace kestrel::target
