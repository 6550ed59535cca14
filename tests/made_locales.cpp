// Locales made by localedef for the tests.
#include "made_locales.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kestrel::made_locales {

// Keeps finished locales in a directory per user under the system's temporary one and returns that
// path at once when the wanted locale is there. Otherwise localedef writes into a fresh directory
// beside it, and a rename moves the result into place, so no other process finds a half-written
// locale under the final name.
std::string locale_directory(const std::string& name, std::string& refusal) {
    const std::filesystem::path shared =
        std::filesystem::temp_directory_path() / ("kestrel-locales-" + std::to_string(getuid()));
    if (std::filesystem::exists(shared / name / "LC_CTYPE")) return shared.string();
    std::filesystem::create_directories(shared);
    std::string pattern = (shared / "making-XXXXXX").string();
    const std::filesystem::path making = mkdtemp(pattern.data());
    // For "zh_CN.GB18030" the input is "zh_CN" and the charmap "GB18030"; a name without a dot
    // would serve whole as both.
    const std::string input = name.substr(0, name.find('.'));
    const std::string charmap = name.substr(name.find('.') + 1);
    const std::string command =
        "localedef -i " + input + " -f " + charmap + " " + (making / name).string() + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    std::error_code ignored;
    if (!std::filesystem::exists(making / name / "LC_CTYPE")) {
        refusal = "localedef could not make " + name + " here (status " + std::to_string(status) + ")";
        std::filesystem::remove_all(making, ignored);
        return "";
    }
    // Another test process may have made it meanwhile; either copy serves.
    std::filesystem::rename(making / name, shared / name, ignored);
    std::filesystem::remove_all(making, ignored);
    return shared.string();
}

}  // namespace kestrel::made_locales
