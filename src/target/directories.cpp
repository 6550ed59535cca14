// The directory prompt's view of the file system, through the platform's file layer.
#include "target/file.h"
#include "target/target.h"

namespace kestrel::target {

bool completes_directories() {
    return file::lists_directories();
}

std::vector<std::string> directories_in(const std::string& directory) {
    return file::directory_names(directory);
}

std::optional<std::string> home_directory(const std::string& user) {
    return file::home_directory(user);
}

}  // namespace kestrel::target
