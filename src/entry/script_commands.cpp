// --show and --set, on the same file operations as the dialogue, each on its own values: the dialogue's are
// the dialogue's steps' alone.
#include "entry/script_commands.h"

#include "console/console.h"
#include "console/encoding.h"
#include "console/system_text.h"
#include "fitting/fit_saver_line.h"
#include "target/target.h"
#include "text/hex.h"
#include "text/printable.h"

namespace kestrel::script_commands {

namespace {

constexpr int DONE_STATUS = 0;
constexpr int NOT_DONE_STATUS = 1;  // no board there, or no saver line in it: nothing written
constexpr char FIRST_TEXT_BYTE = 32;

// One line on standard error, then the end with status 1.
[[noreturn]] void end_not_done(const std::string& line) {
    console::write_error_line(line);
    console::end_program(NOT_DONE_STATUS);
}

// The name of the board's BBS.EXE, or the end with status 1: a script asked for a board that is not there,
// and nothing is created. A board that the system would not let the program look for is not missing: the
// open that follows fails with its report, so that the sysop fixes the permission.
std::string take_board(const std::string& directory) {
    const target::Board board = target::look_for_board(directory);
    if (board.found == target::TRUE_VALUE || target::board_unreachable()) return board.path;
    end_not_done("kestrel: no BBS.EXE in " + text::printable(directory));
}

// The stored line; `held` how many of its bytes the file held.
std::string read_stored_line(const std::string& path, std::size_t& held) {
    std::string stored_line(target::SAVER_LINE_WIDTH, ' ');
    held = target::read_saver_line(path, stored_line);
    target::close_target_file();
    return stored_line;
}

// A script has no sysop to look at what it overwrites: a file that ends before the field's end is no board,
// and a zero or control byte, which the program never writes there, says the field is no saver line (another
// build's code or data), unless the script insists.
void refuse_unless_saver_line(const std::string& directory, const std::string& stored_line, std::size_t held,
                              bool force) {
    const std::string file = "kestrel: BBS.EXE in " + text::printable(directory);
    const std::string offset = std::to_string(target::SAVER_LINE_OFFSET);
    if (held < stored_line.size())
        end_not_done(file + " ends before the saver line (offset " + offset + "): nothing written");
    if (force) return;
    for (std::size_t column = 1; column <= stored_line.size(); ++column) {
        const char byte = stored_line[column - 1];
        if (static_cast<unsigned char>(byte) >= FIRST_TEXT_BYTE) continue;
        std::string line = file + " holds no saver line at offset " + offset + " (byte 0x";
        text::append_hex(line, static_cast<unsigned char>(byte), 2);
        line +=
            " at column " + std::to_string(column) + "): is it a TriBBS 3.xx board? --force writes it anyway";
        end_not_done(line);
    }
}

}  // namespace

void show_command(const std::string& directory) {
    std::size_t held = 0;
    const std::string stored_line = read_stored_line(take_board(directory), held);
    console::write_output(system_text::text_as_shown(encoding::system_conversion(), stored_line) + "\n");
    console::end_program(DONE_STATUS);
}

void set_command(const std::string& directory, const std::string& message, bool force) {
    const std::string path = take_board(directory);
    // Read first, as the dialogue does: it shows what would be overwritten, and an empty message keeps the
    // stored line, as an empty typed line does.
    std::size_t held = 0;
    const std::string stored_line = read_stored_line(path, held);
    refuse_unless_saver_line(directory, stored_line, held, force);
    const std::string new_line = fitting::candidate_line(
        system_text::text_from_system(encoding::system_conversion(), message), stored_line);
    target::write_saver_line(path, new_line);
    target::close_target_file();
    console::end_program(DONE_STATUS);
}

}  // namespace kestrel::script_commands
