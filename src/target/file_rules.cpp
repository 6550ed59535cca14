// The letter case of names, and the write-protected disk.
#include "target/file_rules.h"

#include <algorithm>

namespace kestrel::target {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_but_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

bool better_other_case(std::string_view candidate, std::string_view name, std::string_view best) {
    if (candidate == name || !same_but_case(candidate, name)) return false;
    return best.empty() || candidate < best;
}

Error write_refusal(Error error, Error weakened_by) {
    const bool refused_by_access = error == Error::access_denied || error == Error::other;
    return weakened_by == Error::write_protected && refused_by_access ? Error::write_protected : error;
}

}  // namespace kestrel::target
