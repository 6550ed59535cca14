// The margin (27 - L) / 2 is a whole number or a half; a half goes to whichever neighbour is even.
#include "fitting/fit_saver_line.h"

#include "target/target.h"

namespace kestrel::fitting {

std::string fit_saver_line(std::string_view text) {
    constexpr std::size_t WIDTH = target::SAVER_LINE_WIDTH;
    const std::string_view cut = text.substr(0, WIDTH);
    const std::size_t twice_margin = WIDTH - cut.size();
    std::size_t spaces = twice_margin / 2;
    if (twice_margin % 2 == 1 && spaces % 2 == 1) ++spaces;  // a half goes to the even neighbour
    // The margin before the text; filling to the width gives the one after it (cut by one when it was
    // rounded up).
    std::string line(spaces, ' ');
    line += cut;
    line.resize(WIDTH, ' ');
    return line;
}

std::string candidate_line(std::string_view answer, std::string_view stored_line) {
    return fit_saver_line(answer.empty() ? stored_line : answer);
}

}  // namespace kestrel::fitting
