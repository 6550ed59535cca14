// The system's error numbers, the letter case of names, and the write-protected disk.
#include "target/file_rules.h"

#include <algorithm>

#include "text/letter_case.h"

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
    return weakened_by == Error::write_protected && refused_by_access ? Error::write_protected : error;
}

}  // namespace kestrel::target
