// Refusing a message that the saver line cannot hold.
#include "entry/refusal.h"

#include "console/console.h"
#include "console/encoding.h"
#include "text/hex.h"

namespace kestrel::refusal {

namespace {

// The same status that main returns for a usage error; the help text lists both causes under 2, so
// the three must change together.
constexpr int REFUSED_STATUS = 2;

std::string code_point_name(char32_t code_point) {
    std::string name = "U+";
    // Four digits cover code points up to U+FFFF, as in U+20AC; above that six are asked for, as
    // in U+01F600.
    text::append_hex(name, code_point, code_point > 0xFFFF ? 6 : 4);
    return name;
}

std::string byte_names(std::string_view bytes) {
    std::string names;
    for (const char byte : bytes) {
        if (!names.empty()) names += ' ';
        names += "0x";
        // Where char is signed, a byte such as C3 is negative and would widen with its high bits
        // set; the cast keeps it in 0 to 255.
        text::append_hex(names, static_cast<unsigned char>(byte), 2);
    }
    return names;
}

}  // namespace

std::string line_for(const system_text::Unstorable& found) {
    std::string line = "kestrel: message refused: character ";
    line += std::to_string(found.position);
    // This case has to be tested first: without a code point there are only raw bytes to name, and
    // every branch below dereferences code_point.
    if (!found.code_point) {
        line += " (";
        line += byte_names(found.bytes);
        line += ") is not valid in this locale";
    } else if (found.control == system_text::Unstorable::Control::character) {
        line += " (";
        line += code_point_name(*found.code_point);
        line += ") is a control character";
    } else if (found.control == system_text::Unstorable::Control::glyph) {
        line += " (";
        line += code_point_name(*found.code_point);
        line += ") stands for the control byte ";
        // The control byte is wrapped in a one-byte string so that byte_names writes it in the
        // same form as undecodable bytes: 7 becomes 0x07.
        line += byte_names(std::string(1, static_cast<char>(found.control_byte)));
    } else {
        line += " (";
        line += code_point_name(*found.code_point);
        line += ") is not in code page 437";
    }
    return line;
}

void refuse_unstorable_message(const std::string& message) {
    // The message is checked in the system's own encoding, before any conversion, so the position
    // and bytes reported refer to what was typed.
    const std::optional<system_text::Unstorable> found =
        system_text::first_unstorable(encoding::system_conversion(), message);
    if (!found) return;
    console::write_error_line(line_for(*found));
    console::end_program(REFUSED_STATUS);
}

}  // namespace kestrel::refusal
