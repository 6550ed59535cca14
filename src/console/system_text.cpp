// The system's text against code page 437, through the conversion handed over.
#include "console/system_text.h"

#include <algorithm>

#include "console/cp437.h"

namespace kestrel::system_text {

std::optional<Unstorable> first_unstorable(const encoding::Conversion& conversion, std::string_view text) {
    const encoding::Kind kind = encoding::kind_of(conversion);
    std::size_t pos = 0;
    for (std::size_t position = 1; pos < text.size(); ++position) {
        Unstorable found;
        found.position = position;
        std::size_t length = 1;
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (kind == encoding::Kind::cp437) {
            // Every byte is a character of code page 437 already; only a control byte cannot be stored. 0x7F
            // is the house glyph on the DOS screen.
            found.bytes.push_back(text[pos++]);
            found.code_point = byte;
            if (byte < 0x20) {
                found.control = Unstorable::Control::character;
                return found;
            }
            continue;
        }
        std::optional<unsigned char> stored;
        if (kind == encoding::Kind::utf8) {
            const cp437::Utf8Character character = cp437::next_utf8(text, pos);
            length = character.length;
            found.code_point = character.code_point;
            if (found.code_point) stored = cp437::from_unicode(*found.code_point);
        } else if (byte < 0x80) {
            stored = byte;
            found.code_point = char32_t{byte};
        } else if (kind == encoding::Kind::multibyte) {
            const encoding::Character character = encoding::next_character(conversion, text.substr(pos));
            // A character cut off at the end is no character.
            length = character.length == 0 ? text.size() - pos : character.length;
            found.code_point = character.code_point;
            if (found.code_point) stored = cp437::from_unicode(*found.code_point);
        } else if (kind == encoding::Kind::single_byte) {
            if (const char32_t code_point = conversion.code_points[byte - 0x80]; code_point != 0) {
                found.code_point = code_point;
                // The table leaves out characters whose byte is a control byte: those are refused as such.
                const unsigned char own = conversion.stored[byte - 0x80];
                stored = own != 0 ? std::optional(own) : cp437::from_unicode(code_point);
            }
        }
        found.bytes = text.substr(pos, length);
        pos += length;
        if (!found.code_point || !stored) return found;
        if (*found.code_point < 0x20 || *found.code_point == 0x7F) {
            found.control = Unstorable::Control::character;
            return found;
        }
        // Stored, the byte of a control-range glyph would act on the board's screen instead of showing.
        if (*stored < 0x20) {
            found.control = Unstorable::Control::glyph;
            found.control_byte = *stored;
            return found;
        }
    }
    return std::nullopt;
}

std::string text_from_system(const encoding::Conversion& conversion, std::string_view text) {
    const encoding::Kind kind = encoding::kind_of(conversion);
    if (kind == encoding::Kind::utf8) return cp437::from_utf8(text, '?');
    if (kind == encoding::Kind::multibyte) {
        std::string bytes;
        for (std::size_t pos = 0; pos < text.size();) {
            const encoding::Character character = encoding::next_character(conversion, text.substr(pos));
            const auto byte =
                character.code_point ? cp437::from_unicode(*character.code_point) : std::nullopt;
            bytes += byte ? static_cast<char>(*byte) : '?';
            pos += std::max<std::size_t>(character.length, 1);
        }
        return bytes;
    }
    if (kind != encoding::Kind::single_byte) return std::string(text);
    std::string bytes;
    for (const char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        bytes += b < 0x80 ? byte : static_cast<char>(conversion.stored[b - 0x80]);
    }
    return bytes;
}

std::string text_as_shown(const encoding::Conversion& conversion, std::string_view text) {
    const encoding::Glyphs& glyphs = conversion.shown;
    std::string shown;
    for (const char byte : text)
        shown += glyphs[static_cast<unsigned char>(byte)];
    return shown;
}

}  // namespace kestrel::system_text
