// A board for the tests: a temporary directory holding a BBS.EXE of the test's making, and the checks that
// the saver-line field, and nothing else of the file, changed.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kestrel::testing {

constexpr std::size_t FIELD_OFFSET = 112693;
constexpr std::size_t FIELD_WIDTH = 27;

// The words that start a program as an ordinary user (nobody) when the tests run as root, as CI does, and
// none otherwise: a read-only BBS.EXE is then refused by the system itself.
inline std::vector<std::string> as_ordinary_user() {
    if (geteuid() != 0) return {};
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        ADD_FAILURE() << "no user nobody to run the program as";
        return {};
    }
    return {"/usr/bin/setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
            "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
}

struct Board {
    std::filesystem::path dir;
    std::filesystem::path exe;
    std::string original;  // the file's bytes when the test made it
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file of `size` bytes of noise (so that a stray write anywhere shows), with `field` at the offset when the
// file is long enough to hold it.
inline Board make_board(const std::string& field, std::size_t size = 140000, const char* name = "BBS.EXE",
                        std::uint32_t seed = 1) {
    Board board;
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-board-XXXXXX").string();
    board.dir = mkdtemp(pattern.data());
    board.exe = board.dir / name;
    std::mt19937 noise(seed);
    board.original.resize(size);
    for (char& byte : board.original)
        byte = static_cast<char>(noise() & 0xFF);
    if (size > FIELD_OFFSET) {
        // A file that ends inside the field holds only the field's first bytes.
        const std::size_t fits = std::min(field.size(), size - FIELD_OFFSET);
        board.original.replace(FIELD_OFFSET, fits, field, 0, fits);
    }
    write_file(board.exe, board.original);
    return board;
}

inline void remove_board(const Board& board) {
    std::error_code ignored;
    std::filesystem::remove_all(board.dir, ignored);
}

// The file holds `field` at the offset and, everywhere else, exactly what it held before.
inline void expect_field(const Board& board, const std::string& field) {
    const std::string now = read_file(board.exe);
    ASSERT_EQ(now.size(), board.original.size());
    EXPECT_EQ(now.substr(FIELD_OFFSET, FIELD_WIDTH), field);
    EXPECT_TRUE(now.compare(0, FIELD_OFFSET, board.original, 0, FIELD_OFFSET) == 0)
        << "bytes before the field";
    EXPECT_TRUE(now.compare(FIELD_OFFSET + FIELD_WIDTH, std::string::npos, board.original,
                            FIELD_OFFSET + FIELD_WIDTH) == 0)
        << "bytes after the field";
}

inline void expect_unchanged(const Board& board) {
    EXPECT_TRUE(read_file(board.exe) == board.original);
}

}  // namespace kestrel::testing
