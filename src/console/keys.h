// The key decoder: the bytes a terminal (or a script on standard input) sends, turned into keys in the form a
// PC keyboard gives them. Pure: bytes and the time of quiet in, keys out; no terminal needed.
//
// A key is a text of one byte for an ordinary key, or of two bytes, zero and the scan code, for an extended
// key. Terminals send several encodings of the same key; all of them are accepted, and a sequence that names
// no key here is consumed whole so that it never types text.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel::keys {

using Key = std::string;

// Ordinary keys.
constexpr unsigned char BACKSPACE = 8;
constexpr unsigned char TAB = 9;
constexpr unsigned char ENTER = 13;
constexpr unsigned char ESC = 27;
constexpr unsigned char CTRL_C = 3;
constexpr unsigned char CTRL_Z = 26;  // suspends the program where the shell has job control

// Scan codes of extended keys.
constexpr unsigned char SCAN_SHIFT_TAB = 15;
constexpr unsigned char SCAN_F1 = 59;  // F1 to F10 are 59 to 68
constexpr unsigned char SCAN_F10 = 68;
constexpr unsigned char SCAN_HOME = 71;
constexpr unsigned char SCAN_UP = 72;
constexpr unsigned char SCAN_PAGE_UP = 73;
constexpr unsigned char SCAN_LEFT = 75;
constexpr unsigned char SCAN_RIGHT = 77;
constexpr unsigned char SCAN_END = 79;
constexpr unsigned char SCAN_DOWN = 80;
constexpr unsigned char SCAN_PAGE_DOWN = 81;
constexpr unsigned char SCAN_INSERT = 82;
constexpr unsigned char SCAN_DELETE = 83;
constexpr unsigned char SCAN_SHIFT_F1 = 84;  // Shift-F1 to Shift-F10 are 84 to 93
constexpr unsigned char SCAN_CTRL_F1 = 94;   // Ctrl-F1 to Ctrl-F10 are 94 to 103
constexpr unsigned char SCAN_ALT_F1 = 104;   // Alt-F1 to Alt-F10 are 104 to 113
constexpr unsigned char SCAN_CTRL_LEFT = 115;
constexpr unsigned char SCAN_CTRL_RIGHT = 116;
constexpr unsigned char SCAN_CTRL_END = 117;
constexpr unsigned char SCAN_CTRL_PAGE_DOWN = 118;
constexpr unsigned char SCAN_CTRL_HOME = 119;
constexpr unsigned char SCAN_CTRL_PAGE_UP = 132;
constexpr unsigned char SCAN_F11 = 133;
constexpr unsigned char SCAN_F12 = 134;
constexpr unsigned char SCAN_SHIFT_F11 = 135;
constexpr unsigned char SCAN_SHIFT_F12 = 136;
constexpr unsigned char SCAN_CTRL_F11 = 137;
constexpr unsigned char SCAN_CTRL_F12 = 138;
constexpr unsigned char SCAN_ALT_F11 = 139;
constexpr unsigned char SCAN_ALT_F12 = 140;
constexpr unsigned char SCAN_CTRL_UP = 141;
constexpr unsigned char SCAN_CTRL_DOWN = 145;
constexpr unsigned char SCAN_CTRL_INSERT = 146;
constexpr unsigned char SCAN_CTRL_DELETE = 147;
constexpr unsigned char SCAN_BREAK = 0;  // Ctrl-Break: zero, zero
// A key of text pasted into the terminal: zero, this, and the key as typing would give it. Only a typed line
// takes it; no other wait counts it as a key.
constexpr unsigned char SCAN_PASTED = 254;
// A typed character that has no code page 437 byte, or whose byte is a control byte: no PC key gives it, so
// a line of code page 437 bytes can only refuse it. Where the character is known, the key carries it after
// the scan code, in UTF-8 (unmapped), for a line that holds the system's characters.
constexpr unsigned char SCAN_UNMAPPED = 255;

// How long the input must be quiet before an Esc byte with nothing after it counts as the Esc key.
constexpr int ESC_QUIET_MS = 50;

Key ordinary(unsigned char byte);
Key extended(unsigned char scan);
bool is_extended(const Key& key);
bool is_function_key(const Key& key);  // F1 to F12, also with Shift, Ctrl or Alt
Key unmapped(char32_t character);
Key pasted(const Key& key);
bool is_pasted(const Key& key);
Key as_typed(const Key& pasted_key);  // the key that was pasted

struct Decoder {
    std::string pending;  // bytes read but not yet decoded
    bool utf8 = true;     // typed characters come as UTF-8; otherwise one byte each, through `single_byte`
    // Without UTF-8: the code page 437 byte of each byte from 0x80 on, or 0 where code page 437 lacks its
    // character (so every such byte is refused while the table is empty), and the character it stands for,
    // 0 where the encoding has none.
    std::array<unsigned char, 128> single_byte{};
    std::array<char32_t, 128> code_points{};
    bool after_cr = false;  // the last key was a CR, so a LF right after it belongs to the same line end
    // Between the terminal's marks around pasted text (bracketed paste): its printable characters are
    // pasted keys, and its line ends and other control characters are dropped, so a paste never ends a line.
    bool in_paste = false;
    // The cursor's style as the terminal reported it (DECSCUSR's number, from its answer to DECRQSS), once
    // the answer came; the reader takes it from here.
    std::optional<int> cursor_style;
    // The terminal's status reports (its answers to DSR, ESC [ 0 n) that came: a terminal answers in turn, so
    // each says that every answer asked for before it has come.
    int status_reports = 0;
};

void feed(Decoder& decoder, std::string_view bytes);

// The next whole key, or nothing when the pending bytes hold no whole key yet. `quiet_ms` is how long the
// input has been quiet since the last byte: from ESC_QUIET_MS on, an unfinished sequence is final (a lone Esc
// byte is the Esc key, as is an Esc and the first bytes of a report; the rest of an unfinished sequence is
// dropped). A terminal's report of its cursor style is no key: it is kept in `cursor_style`; nor is its
// status report, which is counted in `status_reports`.
std::optional<Key> take_key(Decoder& decoder, int quiet_ms);

// The pending bytes begin a sequence that more bytes may finish.
bool waits_for_more(const Decoder& decoder);

// Drops the keys that the pending bytes hold, as a drop of typed-ahead input does, and leaves the decoder as
// those bytes would have: a paste whose start mark came stays open, so the rest of it stays pasted text, and
// one whose end mark came is over; a piece of an open paste's end mark waits for the rest of the mark; a key
// that the bytes cut off goes with them; and a LF after the drop is a line end of its own.
void drop_pending(Decoder& decoder);

// A paste whose end mark never came is over: the keys after it are typed again, and a piece of the end mark
// that a cut link left is dropped.
void end_unfinished_paste(Decoder& decoder);

}  // namespace kestrel::keys
