// The letter case of names, and the write-protected disk.
#include "target/file_rules.h"

#include <algorithm>

#include "text/letter_case.h"

namespace kestrel::target {

bool better_other_case(std::string_view candidate, std::string_view name, std::string_view best) {
    const auto same_but_case = [](char a, char b) { return text::upper_case(a) == text::upper_case(b); };
    if (candidate == name || !std::ranges::equal(candidate, name, same_but_case)) return false;
    return best.empty() || candidate < best;
}

Error write_refusal(Error error, Error weakened_by) {
    const bool refused_by_access = error == Error::access_denied || error == Error::other;
    return weakened_by == Error::write_protected && refused_by_access ? Error::write_protected : error;
}

}  // namespace kestrel::target
