// The system's text against the board's code page 437, one table for each encoding: what a message of the
// command line may hold, the board's bytes it becomes, and what the board's bytes are sent as. The
// conversions are built here from each encoding's own characters, so no locale need be installed; the
// multibyte one reads its characters through the C library's converter (GB18030).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/encoding.h"
#include "console/system_text.h"
#include "converts_multibyte.h"

namespace kestrel::system_text {
namespace {

using encoding::Conversion;
using encoding::Kind;
using Control = Unstorable::Control;

// Each board byte shown by the code point it has in an encoding that holds Unicode's first `last` code points
// (ISO 8859-1 to 0xFF, ASCII to 0x7E) but the control ranges, otherwise by its stand-in.
Conversion first_code_points(char32_t last) {
    Conversion conversion;
    conversion.kind = Kind::single_byte;
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        const char32_t code_point = cp437::to_unicode(static_cast<unsigned char>(byte));
        const bool held =
            code_point <= last && ((code_point >= 0x20 && code_point < 0x7F) || code_point >= 0xA0);
        conversion.stand_in[byte] = !held;
        conversion.shown[byte] = std::string(
            1, held ? static_cast<char>(code_point) : cp437::stand_in(static_cast<unsigned char>(byte)));
    }
    conversion.shown[0] = " ";
    for (char32_t code_point = 0x80; code_point <= 0xFF && code_point <= last; ++code_point) {
        conversion.code_points[code_point - 0x80] = code_point;
        const auto stored = cp437::from_unicode(code_point);
        if (stored && *stored >= 0x20) conversion.stored[code_point - 0x80] = *stored;
    }
    return conversion;
}

Conversion gb18030() {
    Conversion conversion = first_code_points(0x7E);
    conversion.kind = Kind::multibyte;
    conversion.codeset = "GB18030";
    conversion.shown[0x82] = "\xA8\xA6";  // é
    conversion.stand_in[0x82] = false;
    return conversion;
}

struct Encoding {
    const char* name;
    Conversion conversion;
};

const std::vector<Encoding> ENCODINGS = {
    {"UTF-8", encoding::own_conversion(Kind::utf8)},
    {"ISO 8859-1", first_code_points(0xFF)},
    {"ASCII", first_code_points(0x7E)},
    {"GB18030", gb18030()},
    {"code page 437", encoding::own_conversion(Kind::cp437)},
};

const Conversion& conversion_named(const std::string& name) {
    for (const Encoding& e : ENCODINGS) {
        if (name == e.name) return e.conversion;
    }
    throw std::invalid_argument(name);
}

struct Refused {
    std::size_t position;
    std::optional<char32_t> code_point;
    std::string bytes;
    Control control = Control::none;
    unsigned char control_byte = 0;
};

struct MessageCase {
    const char* encoding;
    std::string message;
    std::optional<Refused> refused;
    std::string stored;  // the board's bytes, where it is not refused
};

const std::vector<MessageCase> MESSAGES = {
    {"UTF-8", "HELLO", std::nullopt, "HELLO"},
    {"UTF-8", "Caf\xC3\xA9", std::nullopt, "Caf\x82"},
    {"UTF-8", "\xE2\x8C\x82", std::nullopt, "\x7F"},  // ⌂, the house glyph, is byte 0x7F
    {"UTF-8", "\xE2\x95\x94\xE2\x95\x90", std::nullopt, "\xC9\xCD"},
    {"UTF-8", "a\xE2\x98\xBA", Refused{2, 0x263A, "\xE2\x98\xBA", Control::glyph, 0x01}, ""},
    {"UTF-8", "ab\x7F", Refused{3, 0x7F, "\x7F", Control::character}, ""},
    {"UTF-8", "a\tb", Refused{2, 0x09, "\t", Control::character}, ""},
    {"UTF-8", "\xE2\x82\xAC", Refused{1, 0x20AC, "\xE2\x82\xAC"}, ""},
    {"UTF-8", "\xC3\xA9\xFF", Refused{2, std::nullopt, "\xFF"}, ""},
    {"ISO 8859-1", "Caf\xE9", std::nullopt, "Caf\x82"},
    {"ISO 8859-1", "\xB0\xA3", std::nullopt, "\xF8\x9C"},
    {"ISO 8859-1", "x\xB6", Refused{2, 0xB6, "\xB6", Control::glyph, 0x14}, ""},  // ¶
    {"ISO 8859-1", "\xA4", Refused{1, 0xA4, "\xA4"}, ""},                         // ¤
    {"ISO 8859-1", "a\x1B", Refused{2, 0x1B, "\x1B", Control::character}, ""},
    {"ASCII", "HELLO WORLD", std::nullopt, "HELLO WORLD"},
    {"ASCII", "Caf\xE9", Refused{4, std::nullopt, "\xE9"}, ""},
    {"ASCII", "\x7F", Refused{1, 0x7F, "\x7F", Control::character}, ""},
    {"GB18030", "Caf\xA8\xA6", std::nullopt, "Caf\x82"},
    {"GB18030", "a\xD6\xD0", Refused{2, 0x4E2D, "\xD6\xD0"}, ""},  // 中
    {"GB18030", "a\x81\x37\xA8\x32", Refused{2, 0x263A, "\x81\x37\xA8\x32", Control::glyph, 0x01}, ""},
    {"GB18030", "ab\xD6", Refused{3, std::nullopt, "\xD6"}, ""},  // cut off at the end
    {"code page 437", "Caf\x82\x7F", std::nullopt, "Caf\x82\x7F"},
    {"code page 437", "a\x01", Refused{2, 0x01, "\x01", Control::character}, ""},
};

TEST(SystemText, MessagesStoredOrRefusedPerEncoding) {
    const bool multibyte = converts_multibyte();
    for (const MessageCase& c : MESSAGES) {
        SCOPED_TRACE(std::string(c.encoding) + ": " + c.message);
        const Conversion& conversion = conversion_named(c.encoding);
        if (conversion.kind == Kind::multibyte && !multibyte) continue;
        const std::optional<Unstorable> found = first_unstorable(conversion, c.message);
        ASSERT_EQ(found.has_value(), c.refused.has_value());
        if (!found) {
            EXPECT_EQ(text_from_system(conversion, c.message), c.stored);
            continue;
        }
        EXPECT_EQ(found->position, c.refused->position);
        EXPECT_EQ(found->code_point, c.refused->code_point);
        EXPECT_EQ(found->bytes, c.refused->bytes);
        EXPECT_EQ(found->control, c.refused->control);
        EXPECT_EQ(found->control_byte, c.refused->control_byte);
    }
}

struct ShownCase {
    const char* encoding;
    std::string board_bytes;
    std::string sent;
};

const std::vector<ShownCase> SHOWN = {
    {"UTF-8", std::string("A\x82\x01\x7F\xC9\0", 6), "A\xC3\xA9\xE2\x98\xBA\xE2\x8C\x82\xE2\x95\x94 "},
    {"ISO 8859-1", std::string("A\x82\x14\xB0\xC9\0", 6), "A\xE9\xB6#+ "},
    {"ASCII", std::string("A\x82\x9C\x7F\xC4\0", 6), "AeL^- "},
    {"GB18030", "A\x82\xB3", "A\xA8\xA6|"},
    {"code page 437", std::string("A\x82\x01\x7F", 4), std::string("A\x82\x01\x7F", 4)},
};

// What a terminal or a file is sent for the board's bytes.
TEST(SystemText, BoardBytesAsTheEncodingShowsThem) {
    for (const ShownCase& c : SHOWN) {
        SCOPED_TRACE(c.encoding);
        const Conversion& conversion = conversion_named(c.encoding);
        EXPECT_EQ(text_as_shown(conversion, c.board_bytes), c.sent);
    }
}

}  // namespace
}  // namespace kestrel::system_text
