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

#include "console/terminal_edge.h"

namespace kestrel::fake_terminal_edge {

namespace {

terminal_edge::Streams streams;
std::deque<terminal_edge::Input> inputs;
std::string screen;
std::string output;
std::string error;
bool given_back = false;
int waits = 0;
std::int64_t clock_ms = 1000;

std::string printable(std::string_view bytes) {
    std::string shown;
    for (const char byte : bytes)
        shown += byte == '\x1b' ? '^' : byte;
    return shown;
}

void write_summary() {
    const std::string text = summary();
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

void use(Script script) {
    streams = script.streams;
    inputs.assign(script.inputs.begin(), script.inputs.end());
    std::atexit(write_summary);
}

std::string summary() {
    return "screen[" + printable(screen) + "] output[" + printable(output) + "] error[" + printable(error) +
           "] given back[" + (given_back ? "1" : "0") + "] waits[" + std::to_string(waits) + "]\n";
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

void write_cells(const presentation::Frame& frame, const std::vector<std::u16string>& glyphs) {
    if (frame.cleared) screen += "[cleared]";
    for (std::size_t index = 0; index < frame.runs.size() && index < glyphs.size(); ++index) {
        screen +=
            "@" + std::to_string(frame.runs[index].row) + "," + std::to_string(frame.runs[index].col) + ":";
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
    input = std::move(inputs.front());
    inputs.pop_front();
    return input;
}

std::int64_t now_ms() {
    return clock_ms;
}

void drop_input() {}

void stop_job() {}

void pause(int ms) {
    clock_ms += ms;
}

void give_back() {
    given_back = true;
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
