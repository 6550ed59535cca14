// The system's text against characters, by the conversion's kind.
#include "console/system_characters.h"

#include <algorithm>

#include "console/cp437.h"

namespace kestrel::system_characters {

namespace {

constexpr char NO_FORM = '?';

bool is_control(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

// The next character of `text` at `pos` and its length; none for bytes that form no character.
cp437::Utf8Character next(const encoding::Conversion& conversion, std::string_view text, std::size_t pos) {
    // `pos` must lie inside `text`: the byte is read before any check.
    const auto byte = static_cast<unsigned char>(text[pos]);
    switch (encoding::kind_of(conversion)) {
        case encoding::Kind::utf8:
            return cp437::next_utf8(text, pos);
        case encoding::Kind::cp437:
            return {cp437::to_unicode(byte), 1};
        case encoding::Kind::single_byte: {
            if (byte < 0x80) return {char32_t{byte}, 1};
            // The table covers only the upper half, so byte 0xE9 reads entry 0x69; an entry of 0
            // marks a byte without a character.
            const char32_t code_point = conversion.code_points[byte - 0x80];
            return {code_point != 0 ? std::optional(code_point) : std::nullopt, 1};
        }
        case encoding::Kind::multibyte: {
            if (byte < 0x80) return {char32_t{byte}, 1};
            const encoding::Character character = encoding::next_character(conversion, text.substr(pos));
            // A character cut off at the end is no character.
            if (character.length == 0) return {std::nullopt, text.size() - pos};
            return {character.code_point, character.length};
        }
    }
    return {std::nullopt, 1};
}

}  // namespace

std::optional<std::u32string> from_system(const encoding::Conversion& conversion, std::string_view text) {
    std::u32string characters;
    for (std::size_t pos = 0; pos < text.size();) {
        const cp437::Utf8Character character = next(conversion, text, pos);
        // One bad character refuses the whole text, with no partial result. The test for a missing
        // code point must come first, since the control check dereferences it. Empty text never
        // gets here and gives an empty string, not none.
        if (!character.code_point || is_control(*character.code_point)) return std::nullopt;
        characters += *character.code_point;
        // A character may take several bytes, so the step is its length and the loop header has
        // none.
        pos += character.length;
    }
    return characters;
}

std::string form_of(const encoding::Conversion& conversion, char32_t character) {
    switch (encoding::kind_of(conversion)) {
        case encoding::Kind::utf8:
            return cp437::utf8_of(character);
        case encoding::Kind::cp437: {
            const auto byte = cp437::from_unicode(character);
            return std::string(1, byte ? static_cast<char>(*byte) : NO_FORM);
        }
        case encoding::Kind::single_byte: {
            // ASCII is its own byte. With it out of the way, the search below never looks for 0
            // and so cannot match the entries that mark unassigned bytes.
            if (character < 0x80) return std::string(1, static_cast<char>(character));
            const auto found = std::ranges::find(conversion.code_points, character);
            if (found == conversion.code_points.end()) return std::string(1, NO_FORM);
            // The entry's index plus 0x80 is the byte, the reverse of the lookup in `next`: index
            // 0x69 gives 0xE9. If two entries held the same character, the lower byte would win.
            return std::string(1, static_cast<char>(0x80 + (found - conversion.code_points.begin())));
        }
        case encoding::Kind::multibyte: {
            if (character < 0x80) return std::string(1, static_cast<char>(character));
            std::string form = encoding::multibyte_form(conversion, character);
            // An empty form means that the encoding lacks the character.
            return form.empty() ? std::string(1, NO_FORM) : form;
        }
    }
    return std::string(1, NO_FORM);
}

std::string to_system(const encoding::Conversion& conversion, std::u32string_view characters) {
    std::string text;
    // Characters are converted one by one, so one without a form costs only itself and the rest
    // stays intact.
    for (const char32_t character : characters)
        text += form_of(conversion, character);
    return text;
}

}  // namespace kestrel::system_characters
