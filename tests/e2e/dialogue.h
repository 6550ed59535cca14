// What the dialogue tests share: the program's fixed texts, starting it on a board, reading whole screens,
// and the fitting of a line to the field worked out here on its own, from the centring rule, so that the
// program's arithmetic is checked against something it did not write.
#pragma once

#include <signal.h>
#include <string.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "pty_harness.h"

namespace kestrel::dialogue {

using namespace std::chrono_literals;

const std::string BANNER = std::string(43, ' ') + "Another great program from HALCYONIX!";
const std::string CREDITS_1 = std::string(41, ' ') + "Donations to: HALCYONIX";
const std::string CREDITS_2 = std::string(55, ' ') + "4410-202 Millbrook Street";
const std::string CREDITS_3 = std::string(55, ' ') + "Lakehaven, ZZ 00000";
const std::string DIRECTORY_PROMPT = "Path to BBS.EXE: ";
const std::string OLD_LABEL = "Old saver line for TriBBS = ";
const std::string NEW_PROMPT = "New saver line? ";
const std::string NEW_LABEL = "New saver line for TriBBS = ";
const std::string QUESTION = "Save Changes (Y/N/Q)? ";
const std::string CHANGED = "Saver line changed...";
const std::string UNCHANGED = "Program exited without change...";
const std::string HIT_ANY_KEY = "Hit any key to return to system";

// The board's stored line in most tests: letters, with blanks on both sides that a fitting must keep.
const std::string STORED = "    THE GOLDEN HAVEN BBS   ";

inline std::string spaces(std::size_t count) {
    return std::string(count, ' ');
}

// A line as the field holds it, spelled out: blanks, the text, blanks.
inline std::string fitted(const std::string& text, std::size_t before, std::size_t after) {
    return spaces(before) + text + spaces(after);
}

// Cut to 27 bytes, centred with a margin of (27 - length) / 2 rounded to the nearest whole number, a half to
// the even neighbour (the processor's default rounding), then cut or filled to 27 bytes.
inline std::string fit(const std::string& text) {
    std::string line = text.substr(0, testing::FIELD_WIDTH);
    const double margin = (static_cast<double>(testing::FIELD_WIDTH) - static_cast<double>(line.size())) / 2;
    if (margin > 0) {
        const auto n = static_cast<std::size_t>(std::nearbyint(margin));
        line = spaces(n) + line + spaces(n);
    }
    line.resize(testing::FIELD_WIDTH, ' ');
    return line;
}

// `row` with `text` written over it from `col` on, as the screen shows bytes typed over older ones.
inline std::string overlay(std::string row, std::size_t col, const std::string& text) {
    if (row.size() < col - 1 + text.size()) row.resize(col - 1 + text.size(), ' ');
    row.replace(col - 1, text.size(), text);
    return row;
}

inline std::unique_ptr<pty::Session> run(const std::vector<std::string>& args,
                                         const pty::Options& options = {}) {
    std::vector<std::string> argv{KESTREL_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return pty::start(argv, options);
}

// A run with standard output in a file of its own; the file's text once it has ended.
struct Captured {
    std::unique_ptr<pty::Session> session;
    std::filesystem::path output;
    pty::Exit exit;
    std::string text;
};

inline Captured run_captured(const std::vector<std::string>& args, pty::Options options = {}) {
    static int runs = 0;
    Captured run;
    run.output = std::filesystem::temp_directory_path() /
                 ("kestrel-stdout-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    options.output_file = run.output.string();
    run.session = dialogue::run(args, options);
    run.exit = pty::wait_exit(*run.session);
    run.text = testing::read_file(run.output);
    std::filesystem::remove(run.output);
    return run;
}

inline pty::Options in_directory(const std::filesystem::path& directory) {
    pty::Options options;
    options.directory = directory.string();
    return options;
}

// A row's text as the screen reads it back: trailing blanks are no cells of their own.
inline std::string trimmed(const std::string& row) {
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

// Rows 1 to rows.size() read exactly these texts (trailing blanks aside), and every row below is empty.
inline void expect_screen(const pty::Session& session, const std::vector<std::string>& rows) {
    const std::vector<std::string> shown = pty::screen_rows(session);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::string expected = i < rows.size() ? trimmed(rows[i]) : "";
        EXPECT_EQ(shown[i], expected) << "row " << i + 1 << "\n" << pty::dump_screen(session);
    }
}

// Waits for the question on `row` with the cursor after it.
inline bool wait_for_question(pty::Session& session, int row = 5) {
    return pty::wait_for_text(session, row, 1, QUESTION) &&
           pty::wait_for_cursor(session, row, static_cast<int>(QUESTION.size()) + 1);
}

// A signal's name in a test's name: its abbreviation (TERM), a real-time one counted from either end
// (RTMIN_plus_1, RTMAX).
inline std::string signal_name(int signal_number) {
    if (const char* name = sigabbrev_np(signal_number)) return name;
    const int from_min = signal_number - SIGRTMIN;
    const int to_max = SIGRTMAX - signal_number;
    if (from_min <= to_max) return "RTMIN" + (from_min > 0 ? "_plus_" + std::to_string(from_min) : "");
    return "RTMAX" + (to_max > 0 ? "_minus_" + std::to_string(to_max) : "");
}

inline bool has_ended(const pty::Session& session) {
    return session.exit.has_value();
}

// The error report pauses, then drops keys typed meanwhile before it waits for one: the key is pressed again
// until the program takes it and ends.
inline pty::Exit press_until_exit(pty::Session& session, const std::string& key) {
    const auto deadline = std::chrono::steady_clock::now() + pty::default_timeout;
    while (!has_ended(session) && std::chrono::steady_clock::now() < deadline) {
        pty::send(session, key);
        pty::wait_for(session, has_ended, 100ms);
    }
    return pty::wait_exit(session);
}

}  // namespace kestrel::dialogue
