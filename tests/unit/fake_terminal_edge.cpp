// The fake terminal edge: the console's edge interface over a script and a record of what came.
#include "fake_terminal_edge.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/terminal_edge_bytes.h"
#include "console/terminal_edge_records.h"
#include "console/terminal_edge_video.h"

namespace kestrel::fake_terminal_edge {

namespace {

terminal_edge::Streams streams;
std::deque<terminal_edge::Input> inputs;
std::deque<int> quiet_ms;  // still to pass before each input in turn
std::string screen;
std::string output;
std::string error;
bool given_back = false;
std::string shape_back;  // the cursor's shape to give back, as the core last handed it over
bool alone = false;
int waits = 0;
std::int64_t clock_ms = 1000;
constexpr int MS_PER_TICK = 55;  // the BIOS clock's, near enough

std::string printable(std::string_view bytes) {
    std::string shown;
    for (const char byte : bytes)
        shown += byte == '\x1b' ? '^' : byte;
    return shown;
}

// A run's place, before its cells.
void append_place(const presentation::Run& run) {
    screen += "@" + std::to_string(run.row) + "," + std::to_string(run.col) + ":";
}

void write_summary() {
    const std::string text = summary();
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

void use(Script script) {
    streams = script.streams;
    alone = script.alone;
    inputs.assign(script.inputs.begin(), script.inputs.end());
    quiet_ms.assign(script.quiet_ms.begin(), script.quiet_ms.end());
    std::atexit(write_summary);
}

std::string summary() {
    return "screen[" + printable(screen) + "] output[" + printable(output) + "] error[" + printable(error) +
           "] given back[" + (given_back ? "1" : "0") + "] waits[" + std::to_string(waits) + "] shape back[" +
           printable(shape_back) + "]\n";
}

}  // namespace kestrel::fake_terminal_edge

namespace kestrel::terminal_edge {

using namespace fake_terminal_edge;

Streams find() {
    return streams;
}

void take(const Modes& modes) {
    screen += modes.dialogue;
}

void write_screen(std::string_view bytes, bool, bool) {
    screen += bytes;
}

void give_back_shape(std::string_view bytes) {
    shape_back = bytes;
}

void write_cells(const presentation::Frame& frame, const std::vector<std::u16string>& glyphs) {
    if (frame.cleared) screen += "[cleared]";
    for (std::size_t index = 0; index < frame.runs.size() && index < glyphs.size(); ++index) {
        append_place(frame.runs[index]);
        for (const char16_t unit : glyphs[index])
            screen += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
}

Input wait(int wait_ms) {
    ++waits;
    // Time passes as the console asked to wait, so that a lone Esc settles.
    if (wait_ms > 0) clock_ms += wait_ms;
    Input input;
    input.ended = inputs.empty();
    if (input.ended) return input;
    if (!quiet_ms.empty()) {
        // The input comes once its quiet has passed, not before.
        const int quiet = quiet_ms.front();
        if (wait_ms >= 0 && wait_ms < quiet) {
            quiet_ms.front() -= wait_ms;
            return input;
        }
        quiet_ms.pop_front();
    }
    input = std::move(inputs.front());
    inputs.pop_front();
    return input;
}

void write_video(const presentation::Frame& frame) {
    if (frame.cleared) screen += "[cleared]";
    for (const presentation::Run& run : frame.runs) {
        append_place(run);
        for (const char byte : run.cells)
            screen += static_cast<unsigned char>(byte) < 0x80 ? byte : '?';
    }
}

Input wait_ticks(int ticks) {
    return wait(ticks > 0 ? ticks * MS_PER_TICK : ticks);
}

std::int64_t now_ms() {
    return clock_ms;
}

void drop_input() {}

void stop_job() {}

void pause(int ms) {
    clock_ms += ms;
}

void pause_ticks(int ticks) {
    pause(ticks * MS_PER_TICK);
}

void give_back() {
    given_back = true;
}

bool console_alone() {
    return fake_terminal_edge::alone;
}

unsigned stream_code_page(bool) {
    return 0;
}

std::string in_code_page(unsigned, char32_t) {
    return {};
}

void write_output(std::string_view bytes) {
    output += bytes;
}

void write_error(std::string_view bytes) {
    error += bytes;
}

std::string close_output() {
    return {};
}

}  // namespace kestrel::terminal_edge
