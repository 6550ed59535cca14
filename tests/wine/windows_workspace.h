// Boards for the Windows tests: a private directory under the system's temporary directory, a stand-in
// BBS.EXE with a known saver line, and paths in the program's own form (UTF-8, "\" between the names).
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace kestrel::windows_test {

constexpr std::size_t BOARD_SIZE = 140000;
constexpr std::size_t FIELD_START = 112693;
constexpr std::size_t FIELD_WIDTH = 27;
constexpr std::string_view STORED_LINE = "    THE GOLDEN HAVEN BBS   ";

namespace fs = std::filesystem;

// A path as the program holds it: UTF-8 bytes.
inline std::string utf8(const fs::path& path) {
    const std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
}

inline fs::path from_utf8(std::string_view bytes) {
    return fs::path(std::u8string(bytes.begin(), bytes.end()));
}

// `size` bytes that repeat nowhere near the field, with `line` at the field as far as the size reaches.
inline std::string board_bytes(std::size_t size, std::string_view line = STORED_LINE) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    if (size > FIELD_START) {
        const std::size_t fits = std::min(line.size(), size - FIELD_START);
        bytes.replace(FIELD_START, fits, line.substr(0, fits));
    }
    return bytes;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::ssize(bytes));
}

// A private directory; whatever the test left in it (read-only marks included) goes with it at the end.
struct Workspace {
    Workspace() {
        static int made = 0;
        root = fs::temp_directory_path() /
               ("kestrel-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made));
        fs::remove_all(root);
        fs::create_directories(root);
        target = root / "BBS.EXE";
    }
    ~Workspace() {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(root, ignored);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    fs::path root;
    fs::path target;  // root \ BBS.EXE
};

}  // namespace kestrel::windows_test
