// Drives the console services from its arguments, one operation each, so end-to-end tests can watch exactly
// what each operation draws on a real terminal:
//   text=T   print_text          line=T   print_line       tab=N    tab_to
//   move=R,C move_cursor         cursor=1 show_cursor      clear    clear_screen
//   beep     beep                read=P   read_line, then the answer shown as "<answer>" on its own line
//   key      wait_key, then the key's bytes in hex on their own line
// Texts take \xNN escapes for any byte.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"

namespace {

std::string unescape(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

std::string hex(std::string_view bytes) {
    std::string out;
    char digits[4];
    for (const char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(byte));
        out += digits;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kestrel;
    console::start();
    for (int i = 1; i < argc; ++i) {
        const std::string_view op(argv[i]);
        const std::size_t equals = op.find('=');
        const std::string_view name = op.substr(0, equals);
        const std::string value = equals == std::string_view::npos ? "" : unescape(op.substr(equals + 1));
        if (name == "text") {
            console::print_text(value);
        } else if (name == "line") {
            console::print_line(value);
        } else if (name == "tab") {
            console::tab_to(std::atoi(value.c_str()));
        } else if (name == "move") {
            console::move_cursor(std::atoi(value.c_str()), std::atoi(value.c_str() + value.find(',') + 1));
        } else if (name == "cursor") {
            console::show_cursor(value == "1");
        } else if (name == "clear") {
            console::clear_screen();
        } else if (name == "beep") {
            console::beep();
        } else if (name == "read") {
            console::print_line("<" + console::read_line(value) + ">");
        } else if (name == "key") {
            console::print_line(hex(console::wait_key()));
        }
    }
    console::end_program(0);
}
