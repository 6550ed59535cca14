// Refusing a message that the saver line cannot hold.
#include "main/refusal.h"

namespace kestrel::main_sequence {

namespace {

constexpr int REFUSED_STATUS = 2;

// Pads with zeros to four hex digits, or to six above FFFF: 0x7 gives U+0007, 0x1F600 gives
// U+01F600.
std::string code_point_name(char32_t code_point) {
    constexpr std::string_view DIGITS = "0123456789ABCDEF";
    std::string name = "U+";
    const int digits = code_point > 0xFFFF ? 6 : 4;
    // Highest digit first: the shift starts at 12 for four digits, at 20 for six.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        name += DIGITS[(code_point >> shift) & 0xF];
    return name;
}

std::string byte_names(std::string_view bytes) {
    constexpr std::string_view DIGITS = "0123456789ABCDEF";
    std::string names;
    for (const char byte : bytes) {
        if (!names.empty()) names += ' ';
        names += "0x";
        // Without the cast, a byte from 0x80 up would be negative where char is signed, and so
        // would the index.
        names += DIGITS[static_cast<unsigned char>(byte) >> 4];
        names += DIGITS[static_cast<unsigned char>(byte) & 0xF];
    }
    return names;
}

}  // namespace

// The missing code point has to be tested first, because the other three branches dereference it;
// only that branch falls back on the raw bytes.
std::string refusal_line(const console::Unstorable& found) {
    std::string line = "kestrel: message refused: character ";
    line += std::to_string(found.position);
    if (!found.code_point) {
        line += " (";
        line += byte_names(found.bytes);
        line += ") is not valid in this locale";
    } else if (found.control == console::Unstorable::Control::character) {
        line += " (";
        line += code_point_name(*found.code_point);
        line += ") is a control character";
    } else if (found.control == console::Unstorable::Control::glyph) {
        line += " (";
        line += code_point_name(*found.code_point);
        line += ") stands for the control byte ";
        // A one-byte string lets byte_names format the control byte too: 7 becomes 0x07.
        line += byte_names(std::string(1, static_cast<char>(found.control_byte)));
    } else {
        line += " (";
        line += code_point_name(*found.code_point);
        line += ") is not in code page 437";
    }
    return line;
}

// main calls this ahead of console::start and set_command, so a refused message ends the run with
// status 2 before the dialogue or the write begins.
void refuse_unstorable_message(const std::string& message) {
    const std::optional<console::Unstorable> found = console::first_unstorable(message);
    if (!found) return;
    console::write_error_line(refusal_line(*found));
    console::end_program(REFUSED_STATUS);
}

}  // namespace kestrel::main_sequence
