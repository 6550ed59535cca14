// The key decoder: terminal input bytes to PC keys. Escape sequences are read by their grammar, so every
// encoding of a key is accepted and an unknown one is consumed whole:
//   CSI  ESC [ params intermediates final   params 0x30-0x3F split on ';', the 2nd the xterm modifier 1+bits
//                                           (shift 1, alt 2, ctrl 4); final 0x40-0x7E, and rxvt's '$'
//   SS3  ESC O params final                 the params, if any, are the modifier
//   ESC [ [ A..E                            the Linux console's F1 to F5
//   ESC ESC [ …, ESC ESC O …                the key with Alt (rxvt, xterm's metaSendsEscape)
//   ESC Tab                                 the Linux console's Shift-Tab
//   ESC and bytes that start no sequence    the Esc key, then those bytes as keys of their own (a fast
//                                           typist's Esc and letters, or a slow link's, in one read)
//   ESC ESC not followed by [ or O          the first ESC is the Esc key, the second starts afresh
//   ESC [ 200 ~ … ESC [ 201 ~               pasted text (bracketed paste): no key for the marks, pasted keys
//                                           for its printable characters, nothing for its control bytes
//   ESC P 0|1 $ r text ESC \                the terminal's answer to a DECRQSS query: no key; a cursor style
//                                           (text n SP q) is kept. ESC P and anything else is the Esc key and
//                                           keys, as above; so is an Esc and P typed, once the input is quiet
//   ESC [ 0 n, ESC [ 3 n                    the terminal's status report: no key; counted
// Finals: A B C D H F arrows, Home, End; Z Shift-Tab; P Q R S F1-F4 (but a bare CSI P is Del); ~ with a key
// number (1 Home, 2 Ins, 3 Del, 4 End, 5 PgUp, 6 PgDn, 7 Home, 8 End, 11-15 F1-F5, 17-21 F6-F10, 23 F11, 24
// F12, and rxvt's and the Linux console's Shift-F3 to Shift-F10 as 25 26 28 29 31-34); rxvt's ^ $ @ for ~
// with Ctrl, Shift, Ctrl-Shift; CSI a-d Shift-arrows and SS3 a-d Ctrl-arrows (rxvt); SS3 M and j-y the keypad
// in application mode, but SS3 w is PuTTY's rxvt-mode End; st's and PuTTY SCO's editing functions as keys:
// CSI 4 h Ins, CSI P Del, CSI L Ins, CSI J Ctrl-End, CSI K End, CSI 2 J Home, CSI 2 K Del, CSI 4 l Ins. The
// terminal is kept in normal cursor-key mode, where plain arrows come as CSI A to D; SS3 A to D are then the
// Ctrl-arrows, as PuTTY sends them.
#include "console/keys.h"

#include <charconv>
#include <cstddef>
#include <utility>

#include "console/cp437.h"

namespace kestrel::keys {
namespace {

constexpr int SHIFT = 1;
constexpr int ALT = 2;
constexpr int CTRL = 4;

// A sequence this long with no final byte is not a key; dropping it keeps it from swallowing what is typed
// next.
constexpr std::size_t MAX_SEQUENCE_BYTES = 32;

constexpr std::string_view PASTE_START = "\x1b[200~";
constexpr std::string_view PASTE_END = "\x1b[201~";

// What the bytes at the front of the pending input amount to.
struct Front {
    std::size_t length = 0;  // the bytes it takes; 0 while they are an unfinished sequence
    std::optional<Key> key;  // none for a sequence that names no key here
};

// A report's start: ESC P, the digit that says whether the request was valid, and $ r.
constexpr std::size_t REPORT_START = 5;
// A cursor style of DECSCUSR, the highest that terminals know (a steady bar).
constexpr int MAX_CURSOR_STYLE = 6;
// The terminal's status report: working, or not.
constexpr std::string_view STATUS_OK = "\x1b[0n";
constexpr std::string_view STATUS_FAULT = "\x1b[3n";

Front front(const Decoder& decoder, std::string_view bytes);
Front settled(std::string_view bytes);
std::optional<int> reported_cursor_style(std::string_view taken);
std::optional<Front> pasted_front(Decoder& decoder, int quiet_ms);

}  // namespace

Key ordinary(unsigned char byte) {
    return Key(1, static_cast<char>(byte));
}

Key extended(unsigned char scan) {
    return Key{'\0', static_cast<char>(scan)};
}

bool is_extended(const Key& key) {
    return key.size() == 2 && key[0] == '\0';
}

bool is_function_key(const Key& key) {
    if (!is_extended(key)) return false;
    const auto scan = static_cast<unsigned char>(key[1]);
    return (scan >= SCAN_F1 && scan <= SCAN_F10) || (scan >= SCAN_SHIFT_F1 && scan < SCAN_ALT_F1 + 10) ||
           (scan >= SCAN_F11 && scan <= SCAN_ALT_F12);
}

Key unmapped(char32_t character) {
    return extended(SCAN_UNMAPPED) + cp437::utf8_of(character);
}

Key pasted(const Key& key) {
    return Key{'\0', static_cast<char>(SCAN_PASTED)} + key;
}

bool is_pasted(const Key& key) {
    return key.size() > 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == SCAN_PASTED;
}

Key as_typed(const Key& pasted_key) {
    return pasted_key.substr(2);
}

void feed(Decoder& decoder, std::string_view bytes) {
    decoder.pending += bytes;
}

std::optional<Key> take_key(Decoder& decoder, int quiet_ms) {
    while (!decoder.pending.empty()) {
        const std::string_view mark = decoder.in_paste ? PASTE_END : PASTE_START;
        if (decoder.pending.starts_with(mark)) {
            decoder.pending.erase(0, mark.size());
            decoder.in_paste = !decoder.in_paste;
            decoder.after_cr = false;
            continue;
        }
        if (decoder.in_paste) {
            const std::optional<Front> taken = pasted_front(decoder, quiet_ms);
            if (!taken) return std::nullopt;
            decoder.pending.erase(0, taken->length);
            if (taken->key) return pasted(*taken->key);
            continue;
        }
        Front taken = front(decoder, decoder.pending);
        if (taken.length == 0) {
            if (quiet_ms < ESC_QUIET_MS) return std::nullopt;
            taken = settled(decoder.pending);
        }
        const std::string_view taken_bytes = std::string_view(decoder.pending).substr(0, taken.length);
        if (const auto style = reported_cursor_style(taken_bytes)) decoder.cursor_style = style;
        if (taken_bytes == STATUS_OK || taken_bytes == STATUS_FAULT) ++decoder.status_reports;
        // A script's CR LF, or a terminal's CR then LF, is one line end.
        const bool second_half_of_line_end = decoder.after_cr && decoder.pending[0] == '\n';
        decoder.after_cr = decoder.pending[0] == '\r';
        decoder.pending.erase(0, taken.length);
        if (!second_half_of_line_end && taken.key) return taken.key;
    }
    return std::nullopt;
}

bool waits_for_more(const Decoder& decoder) {
    return !decoder.pending.empty() && front(decoder, decoder.pending).length == 0;
}

void drop_pending(Decoder& decoder) {
    while (take_key(decoder, 0)) {
    }
    if (!decoder.in_paste || !PASTE_END.starts_with(decoder.pending)) decoder.pending.clear();
    decoder.after_cr = false;
}

void end_unfinished_paste(Decoder& decoder) {
    decoder.in_paste = false;
    if (PASTE_END.starts_with(decoder.pending)) decoder.pending.clear();
}

namespace {

Front escape(std::string_view bytes);
Front report(std::string_view bytes);
Front sequence(std::string_view bytes);
Front linux_function_key(std::string_view bytes);
Front utf8_character(std::string_view bytes);
std::optional<Key> named_key(bool ss3, std::string_view params, unsigned char final_byte);
int parameter(std::string_view params, int index);
std::optional<std::pair<unsigned char, int>> numbered_key(int number);
std::optional<unsigned char> editing_function(std::string_view params, unsigned char final_byte);
unsigned char lettered_key(unsigned char final_byte);
Key with_modifiers(unsigned char scan, int modifiers);

Front front(const Decoder& decoder, std::string_view bytes) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == ESC) return escape(bytes);
    if (first == '\r' || first == '\n') return {1, ordinary(ENTER)};
    if (first == 127) return {1, ordinary(BACKSPACE)};
    if (first == 0) return {1, extended(SCAN_UNMAPPED)};  // Ctrl-@ has no byte a line could hold
    if (first < 0x80) return {1, ordinary(first)};
    if (decoder.utf8) return utf8_character(bytes);
    const unsigned char byte = decoder.single_byte[first - 0x80];
    if (byte >= 0x20) return {1, ordinary(byte)};
    const char32_t character = decoder.code_points[first - 0x80];
    return {1, character != 0 ? unmapped(character) : extended(SCAN_UNMAPPED)};
}

// An unfinished sequence once the input has gone quiet: a lone Esc byte is the Esc key, as is the first of
// two, and an Esc before the first bytes of a report's start (an Esc and a P typed together); a cut-off
// character is refused; anything else is dropped, a report cut off after its start too.
Front settled(std::string_view bytes) {
    if (bytes[0] == ESC && (bytes.size() == 1 || bytes[1] == ESC)) return {1, ordinary(ESC)};
    if (bytes[0] == ESC && bytes[1] == 'P' && bytes.size() < REPORT_START) return {1, ordinary(ESC)};
    if (static_cast<unsigned char>(bytes[0]) >= 0x80) return {bytes.size(), extended(SCAN_UNMAPPED)};
    return {bytes.size(), std::nullopt};
}

// What the pending bytes of a paste begin with: a control byte (dropped), or a character; nothing while they
// may be the beginning of the paste's end mark, or of a character, and the input is not yet quiet.
std::optional<Front> pasted_front(Decoder& decoder, int quiet_ms) {
    const std::string_view bytes = decoder.pending;
    // A piece of the end mark waits for its rest as long as the paste itself may (end_unfinished_paste).
    if (PASTE_END.starts_with(bytes)) return std::nullopt;
    const bool settling = quiet_ms >= ESC_QUIET_MS;
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first < 0x20 || first == 0x7F) return Front{1, std::nullopt};
    Front taken = front(decoder, bytes);
    if (taken.length == 0) {
        if (!settling) return std::nullopt;
        taken = settled(bytes);
    }
    return taken;
}

Front escape(std::string_view bytes) {
    if (bytes.size() == 1) return {};
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second == '[' || second == 'O') return sequence(bytes);
    if (second == 'P') return report(bytes);
    if (second == TAB) return {2, extended(SCAN_SHIFT_TAB)};
    if (second != ESC) return {1, ordinary(ESC)};
    if (bytes.size() == 2) return {};
    if (bytes[2] != '[' && bytes[2] != 'O') return {1, ordinary(ESC)};
    // A sequence after the ESC: its key with Alt.
    const Front after = sequence(bytes.substr(1));
    if (after.length == 0) return {};
    if (!after.key || !is_extended(*after.key)) return {1 + after.length, std::nullopt};
    return {1 + after.length, with_modifiers(static_cast<unsigned char>((*after.key)[1]), ALT)};
}

// The terminal's answer to DECRQSS: ESC P, 1 (or 0, which older xterms sent for a valid request), $ r, the
// setting as it would be set, and ST (ESC \). Bytes that leave the start's form are the Esc key and keys; a
// byte that no report holds cuts it short, and the byte is decoded on its own.
Front report(std::string_view bytes) {
    constexpr std::string_view START = "\x1bP?$r";  // ? for the digit
    for (std::size_t i = 2; i < REPORT_START; ++i) {
        if (i == bytes.size()) return {};
        const bool fits = START[i] == '?' ? bytes[i] == '0' || bytes[i] == '1' : bytes[i] == START[i];
        if (!fits) return {1, ordinary(ESC)};
    }
    for (std::size_t end = REPORT_START; end < MAX_SEQUENCE_BYTES; ++end) {
        if (end == bytes.size()) return {};
        const auto byte = static_cast<unsigned char>(bytes[end]);
        if (byte == ESC) {
            if (end + 1 == bytes.size()) return {};
            return {bytes[end + 1] == '\\' ? end + 2 : end, std::nullopt};
        }
        if (byte < 0x20 || byte > 0x7E) return {end, std::nullopt};
    }
    return {MAX_SEQUENCE_BYTES, std::nullopt};
}

// The cursor's style from the bytes of a whole report (ESC P d $ r n SP q, ST); none for other bytes or
// another setting, which nothing asks for.
std::optional<int> reported_cursor_style(std::string_view taken) {
    constexpr std::string_view END = "\x1b\\";
    if (!taken.starts_with("\x1bP") || taken.size() < REPORT_START + END.size() || !taken.ends_with(END))
        return std::nullopt;
    const std::string_view setting = taken.substr(REPORT_START, taken.size() - REPORT_START - END.size());
    int style = 0;
    const auto [number_end, error] = std::from_chars(setting.data(), setting.data() + setting.size(), style);
    if (error != std::errc{} || std::string_view(number_end, setting.data() + setting.size()) != " q")
        return std::nullopt;
    if (style < 0 || style > MAX_CURSOR_STYLE) return std::nullopt;
    return style;
}

Front sequence(std::string_view bytes) {
    const bool ss3 = bytes[1] == 'O';
    if (!ss3 && bytes.size() > 2 && bytes[2] == '[') return linux_function_key(bytes);
    for (std::size_t end = 2;; ++end) {
        if (end == MAX_SEQUENCE_BYTES) return {end, std::nullopt};
        if (end == bytes.size()) return {};
        const auto byte = static_cast<unsigned char>(bytes[end]);
        // rxvt ends a Shift key with '$', which the grammar would read as an intermediate byte.
        if ((byte >= 0x40 && byte <= 0x7E) || (!ss3 && byte == '$')) {
            return {end + 1, named_key(ss3, bytes.substr(2, end - 2), byte)};
        }
        // A byte that no sequence holds cuts it short; it is decoded on its own.
        if (byte < 0x20 || byte > 0x3F) return {end, std::nullopt};
    }
}

Front linux_function_key(std::string_view bytes) {
    if (bytes.size() == 3) return {};
    const auto final_byte = static_cast<unsigned char>(bytes[3]);
    if (final_byte < 0x40 || final_byte > 0x7E) return {3, std::nullopt};
    if (final_byte < 'A' || final_byte > 'E') return {4, std::nullopt};
    return {4, extended(static_cast<unsigned char>(SCAN_F1 + (final_byte - 'A')))};
}

// A key is the lead byte and the continuation bytes its form promises: the key waits for them, and a byte
// that is none ends the key there. Whether they make a character (no overlong form, no surrogate, nothing
// past U+10FFFF) is the one UTF-8 decoder's to say.
Front utf8_character(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0xC0 || lead > 0xF7) return {1, extended(SCAN_UNMAPPED)};  // no lead byte
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return {};
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) return {i, extended(SCAN_UNMAPPED)};  // cut short; `next` starts afresh
    }
    const cp437::Utf8Character character = cp437::next_utf8(bytes.substr(0, length), 0);
    if (!character.code_point) return {length, extended(SCAN_UNMAPPED)};
    const auto byte = cp437::from_unicode(*character.code_point);
    // A glyph of the control range would act as that control key (☺ as Ctrl-A), so it is unmapped too.
    if (!byte || *byte < 32) return {length, unmapped(*character.code_point)};
    return {length, ordinary(*byte)};
}

std::optional<Key> named_key(bool ss3, std::string_view params, unsigned char final_byte) {
    // A private marker (< = > ?) or an intermediate byte: a report or a mode, never a key.
    for (const char byte : params) {
        if (byte < '0' || byte > ';') return std::nullopt;
    }
    const bool two_fields = params.find(';') != std::string_view::npos;
    const int number = ss3 ? 0 : parameter(params, 0);
    const int modifier = ss3 && !two_fields ? parameter(params, 0) : parameter(params, 1);
    int modifiers = modifier > 1 ? (modifier - 1) & (SHIFT | ALT | CTRL) : 0;

    if (!ss3 && (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@')) {
        const auto key = numbered_key(number);
        if (!key) return std::nullopt;
        if (final_byte == '^' || final_byte == '@') modifiers |= CTRL;
        if (final_byte == '$' || final_byte == '@') modifiers |= SHIFT;
        return with_modifiers(key->first, modifiers | key->second);
    }
    if (ss3 && final_byte == 'M') return ordinary(ENTER);
    // PuTTY's End in its rxvt Home/End mode is the application keypad's 7: the editing key wins.
    if (ss3 && final_byte == 'w' && !two_fields && modifiers == 0) return extended(SCAN_END);
    if (ss3 && final_byte >= 'j' && final_byte <= 'y') return ordinary(final_byte - 0x40);  // * + , - . / 0-9
    if (!ss3) {
        if (const auto key = editing_function(params, final_byte)) return extended(*key);
    }
    // A number here is no key: ESC [ 24 ; 80 R is where the cursor is, not F3.
    if (number > 1) return std::nullopt;
    // rxvt's lower-case arrows: Shift after CSI, Ctrl after SS3. In normal cursor-key mode an arrow after
    // SS3 is PuTTY's Ctrl-arrow.
    const bool rxvt_arrow = final_byte >= 'a' && final_byte <= 'd';
    if (rxvt_arrow) modifiers |= ss3 ? CTRL : SHIFT;
    if (ss3 && params.empty() && final_byte >= 'A' && final_byte <= 'D') modifiers |= CTRL;
    const unsigned char scan = lettered_key(rxvt_arrow ? final_byte - 0x20 : final_byte);
    if (scan == 0) return std::nullopt;
    return with_modifiers(scan, modifiers);
}

// The parameter in field `index` (from 0) of the ';'-separated list; 0 when it is missing or empty.
int parameter(std::string_view params, int index) {
    for (; index > 0; --index) {
        const auto semicolon = params.find(';');
        if (semicolon == std::string_view::npos) return 0;
        params.remove_prefix(semicolon + 1);
    }
    int value = 0;
    std::from_chars(params.data(), params.data() + params.size(), value);
    return value;
}

// The key of ESC [ number ~, and the modifiers that the number itself carries.
std::optional<std::pair<unsigned char, int>> numbered_key(int number) {
    struct Numbered {
        int number;
        unsigned char scan;
        int modifiers;
    };
    constexpr Numbered NUMBERED[] = {
        {1, SCAN_HOME, 0},        {2, SCAN_INSERT, 0},      {3, SCAN_DELETE, 0},
        {4, SCAN_END, 0},         {5, SCAN_PAGE_UP, 0},     {6, SCAN_PAGE_DOWN, 0},
        {7, SCAN_HOME, 0},        {8, SCAN_END, 0},         {11, SCAN_F1, 0},
        {12, SCAN_F1 + 1, 0},     {13, SCAN_F1 + 2, 0},     {14, SCAN_F1 + 3, 0},
        {15, SCAN_F1 + 4, 0},     {17, SCAN_F1 + 5, 0},     {18, SCAN_F1 + 6, 0},
        {19, SCAN_F1 + 7, 0},     {20, SCAN_F1 + 8, 0},     {21, SCAN_F10, 0},
        {23, SCAN_F11, 0},        {24, SCAN_F12, 0},        {25, SCAN_F1 + 2, SHIFT},
        {26, SCAN_F1 + 3, SHIFT}, {28, SCAN_F1 + 4, SHIFT}, {29, SCAN_F1 + 5, SHIFT},
        {31, SCAN_F1 + 6, SHIFT}, {32, SCAN_F1 + 7, SHIFT}, {33, SCAN_F1 + 8, SHIFT},
        {34, SCAN_F10, SHIFT},
    };
    for (const Numbered& key : NUMBERED) {
        if (key.number == number) return std::pair{key.scan, key.modifiers};
    }
    return std::nullopt;
}

// The editing keys that st, in its default keypad mode, and PuTTY's SCO mode send as the terminal's own
// editing functions (insert mode, delete character, erase): the whole CSI, parameters and final, names the
// key. Where a function key of another mode sends the same (SCO's F4 is ESC [ P), the editing key wins.
std::optional<unsigned char> editing_function(std::string_view params, unsigned char final_byte) {
    struct Editing {
        std::string_view params;
        unsigned char final_byte;
        unsigned char scan;
    };
    constexpr Editing EDITING[] = {
        {"4", 'h', SCAN_INSERT},   // st: Ins
        {"4", 'l', SCAN_INSERT},   // st: Shift-Ins
        {"", 'L', SCAN_INSERT},    // PuTTY SCO: Ins; st: Ctrl-Ins
        {"", 'P', SCAN_DELETE},    // st: Del
        {"2", 'K', SCAN_DELETE},   // st: Shift-Del
        {"2", 'J', SCAN_HOME},     // st: Shift-Home
        {"", 'K', SCAN_END},       // st: Shift-End
        {"", 'J', SCAN_CTRL_END},  // st: Ctrl-End
    };
    for (const Editing& key : EDITING) {
        if (key.params == params && key.final_byte == final_byte) return key.scan;
    }
    return std::nullopt;
}

// The key of an upper-case letter final, before modifiers; 0 for none.
unsigned char lettered_key(unsigned char final_byte) {
    constexpr std::pair<unsigned char, unsigned char> LETTERED[] = {
        {'A', SCAN_UP},     {'B', SCAN_DOWN},   {'C', SCAN_RIGHT},     {'D', SCAN_LEFT},
        {'H', SCAN_HOME},   {'F', SCAN_END},    {'P', SCAN_F1},        {'Q', SCAN_F1 + 1},
        {'R', SCAN_F1 + 2}, {'S', SCAN_F1 + 3}, {'Z', SCAN_SHIFT_TAB},
    };
    for (const auto& [letter, scan] : LETTERED) {
        if (letter == final_byte) return scan;
    }
    return 0;
}

// The PC's code for a key pressed with modifiers. F-keys have a Shift, a Ctrl and an Alt form (Alt before
// Ctrl before Shift, as the PC keyboard takes them); the cursor keys have a Ctrl form only, so Shift or Alt
// on them gives the plain key.
Key with_modifiers(unsigned char scan, int modifiers) {
    const auto pick = [&](unsigned char shift, unsigned char ctrl, unsigned char alt) {
        return extended((modifiers & ALT)     ? alt
                        : (modifiers & CTRL)  ? ctrl
                        : (modifiers & SHIFT) ? shift
                                              : scan);
    };
    if (scan >= SCAN_F1 && scan <= SCAN_F10) {
        const int f = scan - SCAN_F1;
        return pick(SCAN_SHIFT_F1 + f, SCAN_CTRL_F1 + f, SCAN_ALT_F1 + f);
    }
    if (scan == SCAN_F11 || scan == SCAN_F12) {
        const int f = scan - SCAN_F11;
        return pick(SCAN_SHIFT_F11 + f, SCAN_CTRL_F11 + f, SCAN_ALT_F11 + f);
    }
    constexpr std::pair<unsigned char, unsigned char> CTRL_FORMS[] = {
        {SCAN_LEFT, SCAN_CTRL_LEFT},       {SCAN_RIGHT, SCAN_CTRL_RIGHT},
        {SCAN_UP, SCAN_CTRL_UP},           {SCAN_DOWN, SCAN_CTRL_DOWN},
        {SCAN_HOME, SCAN_CTRL_HOME},       {SCAN_END, SCAN_CTRL_END},
        {SCAN_PAGE_UP, SCAN_CTRL_PAGE_UP}, {SCAN_PAGE_DOWN, SCAN_CTRL_PAGE_DOWN},
        {SCAN_INSERT, SCAN_CTRL_INSERT},   {SCAN_DELETE, SCAN_CTRL_DELETE},
    };
    if (modifiers & CTRL) {
        for (const auto& [plain, ctrl] : CTRL_FORMS) {
            if (plain == scan) return extended(ctrl);
        }
    }
    return extended(scan);
}

}  // namespace
}  // namespace kestrel::keys
