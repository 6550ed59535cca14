// The key decoder, one row per case: bytes in, PC keys out. The terminal rows quote the terminfo entries of
// xterm, xterm-256color, screen, screen-256color, tmux-256color, rxvt-unicode and linux (infocmp -1 -x; the
// capability names head the rows), add what those terminals send outside the mode terminfo describes, and
// what st and PuTTY's keyboard modes send.
#include "console/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "key_text.h"

namespace kestrel::keys {
namespace {

using namespace std::string_view_literals;

using key_text::ext;
using key_text::ord;
using key_text::shown;

// These are the keys the tables expect most. Each arrow is an extended key, so a failure shows UP
// as [0,72].
const Key UP = ext(SCAN_UP), DOWN = ext(SCAN_DOWN), LEFT = ext(SCAN_LEFT), RIGHT = ext(SCAN_RIGHT);
const Key HOME = ext(SCAN_HOME), END = ext(SCAN_END), INS = ext(SCAN_INSERT), DEL = ext(SCAN_DELETE);
// UNMAPPED is the bare refusal, for bytes that make no character. A real character that code page
// 437 lacks is expected as unmapped(c) instead, which carries the character with it.
const Key PGUP = ext(SCAN_PAGE_UP), PGDN = ext(SCAN_PAGE_DOWN), UNMAPPED = ext(SCAN_UNMAPPED);
// The suffix keeps the keys apart from ENTER and ESC, which are the byte values they are built
// from.
const Key ENTER_KEY = ord(ENTER), ESC_KEY = ord(ESC), BS_KEY = ord(BACKSPACE);

// The tables fill the fields by position, so a row that ends in "false, true" is one without UTF-8
// and with the ISO 8859-1 table. A new field belongs at the end, with a default, or the existing
// rows change their meaning.
struct Row {
    std::string_view what;                // the capability or the case
    // A list, because the decoder has to carry an unfinished sequence or character from one read
    // to the next. The views point into string literals, and a literal with a zero byte needs the
    // sv suffix, or the view ends before it.
    std::vector<std::string_view> reads;  // the bytes, as the reads deliver them
    std::vector<Key> keys;
    bool utf8 = true;
    bool latin1 = false;  // without UTF-8, the table of an ISO 8859-1 terminal
};

// Decodes the reads one after another with no pause between them, then lets the input go quiet.
std::vector<Key> decoded(const Row& row) {
    Decoder decoder;
    // With utf8 off, a byte from 0x80 up is looked up by itself. Without the tables filled below
    // it is refused, which is why the two bytes of é then give two UNMAPPED keys.
    decoder.utf8 = row.utf8;
    // ISO 8859-1 bytes are their own code points.
    for (unsigned byte = 0x80; row.latin1 && byte <= 0xFF; ++byte) {
        // Both tables start at byte 0x80, so 0xE9 (é) sits at index 0x69 and holds 0x82. A 0 marks
        // a character that code page 437 lacks, such as 0xA4 (¤).
        decoder.single_byte[byte - 0x80] = cp437::from_unicode(byte).value_or(0);
        // This entry lets a byte with no code page 437 form still carry its character: 0xA4 has 0
        // in single_byte, and the key expected for it is unmapped(U'¤').
        decoder.code_points[byte - 0x80] = byte;
    }
    std::vector<Key> keys;
    for (const std::string_view bytes : row.reads) {
        feed(decoder, bytes);
        // A quiet of 0 ms takes just the keys that are already certain. An Esc at the end of one
        // read therefore stays pending, and "[A" in the next read still makes it Up.
        while (auto key = take_key(decoder, 0))
            keys.push_back(*key);
    }
    // Now the quiet has lasted long enough to settle what is unfinished: a lone Esc becomes the
    // Esc key, a cut-off character is refused and a cut-off sequence is dropped.
    while (auto key = take_key(decoder, ESC_QUIET_MS))
        keys.push_back(*key);
    // Bytes left over here would be joined to whatever is typed next. The check is an EXPECT
    // because an ASSERT returns without a value and does not compile in a function that returns
    // one.
    EXPECT_EQ(decoder.pending, "") << row.what;
    return keys;
}

// Both sides go through shown, so a mismatch prints the bytes of every key and not raw control
// characters.
void check(const std::vector<Row>& rows) {
    for (const Row& row : rows)
        EXPECT_EQ(shown(decoded(row)), shown(row.keys)) << row.what;
}

// Every key form that a terminal sends, one row each, with the terminals that send it: the terminfo
// entries' capabilities (xterm for xterm and xterm-256color; screen for screen, screen-256color and
// tmux-256color; rxvt for rxvt-unicode; linux), what those terminals send outside the mode terminfo
// describes, st in its default keypad mode (its config.def.h), and PuTTY in its keyboard modes (putty for ESC
// [ n ~, putty-linux, putty-xterm for Xterm R6, putty-vt400, putty-sco).
struct TerminalRow {
    std::string_view terminals;
    std::string_view what;
    // One read for each row. The view is made from a plain literal, so it ends at the first zero
    // byte; none of these sequences holds one.
    std::string_view bytes;
    // The numbers are scan numbers of extended keys. F1 to F10 start at 59, with Shift at 84, with
    // Ctrl at 94 and with Alt at 104, so Shift-F5 is 84 + 4 = 88 and Alt-F10 is 104 + 9 = 113. F11
    // and F12 follow in pairs from 133 in the same order of modifiers.
    std::vector<Key> keys;
};

// In xterm's forms the number after the semicolon is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl.
// So 5 is Ctrl, 6 is Ctrl-Shift and 7 is Ctrl-Alt. Where several are held, the rows give
// Ctrl-Shift and Ctrl-Alt on a cursor key the Ctrl form, and Alt-Shift-F1 the Alt form. Shift or
// Alt alone leaves a cursor or editing key plain.
TEST(KeysTest, TerminalKeyForms) {
    // Some terminals send the same bytes for different keys, and such a row names the one that
    // wins, or expects no key. rxvt ends a sequence in $ for Shift, ^ for Ctrl and @ for both. Its
    // Shift-F3 is number 25, so 25^ is Ctrl-Shift-F3 and gives Ctrl-F3, 94 + 2 = 96. Rows that
    // name no key often end in a letter: it must still be typed, which shows that the sequence was
    // consumed to its end and no further.
    const std::vector<TerminalRow> rows = {
        {"xterm screen",
         "kcuu1, application mode, which the program turns off: Ctrl-Up",
         "\033OA",
         {ext(141)}},
        {"xterm", "kcud1, application mode: Ctrl-Down", "\033OB", {ext(145)}},
        {"xterm", "kcuf1, application mode: Ctrl-Right", "\033OC", {ext(116)}},
        {"xterm screen putty",
         "kcub1, application mode: Ctrl-Left; Ctrl-Left, normal cursor-key mode",
         "\033OD",
         {ext(115)}},
        {"xterm screen rxvt linux", "Up, normal mode; kcuu1", "\033[A", {UP}},
        {"xterm rxvt linux", "Down, normal mode; kcud1", "\033[B", {DOWN}},
        {"xterm rxvt linux", "Right, normal mode; kcuf1", "\033[C", {RIGHT}},
        {"xterm screen rxvt linux", "Left, normal mode; kcub1", "\033[D", {LEFT}},
        {"xterm", "khome", "\033OH", {HOME}},
        {"xterm", "kend", "\033OF", {END}},
        {"xterm st putty-sco", "Home, normal mode; st's Home and Ctrl-Home; SCO's Home", "\033[H", {HOME}},
        {"xterm putty-sco", "End, normal mode; SCO's End", "\033[F", {END}},
        {"xterm screen rxvt linux st", "kich1; st's Ins in application keypad mode", "\033[2~", {INS}},
        {"xterm screen rxvt linux st", "kdch1; st's Del in application keypad mode", "\033[3~", {DEL}},
        {"xterm screen rxvt linux", "kpp", "\033[5~", {PGUP}},
        {"xterm screen rxvt linux", "knp", "\033[6~", {PGDN}},
        {"xterm screen rxvt", "kcbt", "\033[Z", {ext(15)}},
        {"xterm screen putty-xterm", "kf1; F1, Xterm R6 mode", "\033OP", {ext(59)}},
        {"xterm", "kf2", "\033OQ", {ext(60)}},
        {"xterm", "kf3", "\033OR", {ext(61)}},
        {"xterm screen", "kf4", "\033OS", {ext(62)}},
        {"xterm screen rxvt", "kf5", "\033[15~", {ext(63)}},
        {"xterm linux", "kf6", "\033[17~", {ext(64)}},
        {"xterm", "kf7", "\033[18~", {ext(65)}},
        {"xterm", "kf8", "\033[19~", {ext(66)}},
        {"xterm", "kf9", "\033[20~", {ext(67)}},
        {"xterm rxvt linux", "kf10", "\033[21~", {ext(68)}},
        {"xterm rxvt linux", "kf11", "\033[23~", {ext(133)}},
        {"xterm screen rxvt linux", "kf12", "\033[24~", {ext(134)}},
        {"xterm screen st", "kLFT5 Ctrl-Left; tmux kLFT5", "\033[1;5D", {ext(115)}},
        {"xterm screen", "kRIT5 Ctrl-Right; tmux kRIT5", "\033[1;5C", {ext(116)}},
        {"xterm screen", "kEND5 Ctrl-End; tmux kEND5", "\033[1;5F", {ext(117)}},
        {"xterm", "kHOM5 Ctrl-Home", "\033[1;5H", {ext(119)}},
        {"xterm", "kUP5 Ctrl-Up", "\033[1;5A", {ext(141)}},
        {"xterm", "kDN5 Ctrl-Down", "\033[1;5B", {ext(145)}},
        {"xterm", "kPRV5 Ctrl-PgUp", "\033[5;5~", {ext(132)}},
        {"xterm", "kNXT5 Ctrl-PgDn", "\033[6;5~", {ext(118)}},
        {"xterm", "kIC5 Ctrl-Ins", "\033[2;5~", {ext(146)}},
        {"xterm st", "kDC5 Ctrl-Del", "\033[3;5~", {ext(147)}},
        {"xterm screen", "kLFT Shift-Left; tmux kLFT", "\033[1;2D", {LEFT}},
        {"xterm", "kRIT Shift-Right", "\033[1;2C", {RIGHT}},
        {"xterm", "kHOM Shift-Home", "\033[1;2H", {HOME}},
        {"xterm st", "kDC Shift-Del", "\033[3;2~", {DEL}},
        {"xterm", "kHOM3 Alt-Home", "\033[1;3H", {HOME}},
        {"xterm", "kHOM6 Ctrl-Shift-Home", "\033[1;6H", {ext(119)}},
        {"xterm", "Ctrl-Alt-Left", "\033[1;7D", {ext(115)}},
        {"xterm", "Ctrl-Left, SS3 with a modifier", "\033O5D", {ext(115)}},
        {"xterm putty-sco", "kf13 Shift-F1; Shift-F1 stays a modified F1", "\033[1;2P", {ext(84)}},
        {"xterm", "kf17 Shift-F5", "\033[15;2~", {ext(88)}},
        {"xterm", "kf22 Shift-F10", "\033[21;2~", {ext(93)}},
        {"xterm", "kf23 Shift-F11", "\033[23;2~", {ext(135)}},
        {"xterm", "kf24 Shift-F12", "\033[24;2~", {ext(136)}},
        {"xterm screen", "kf25 Ctrl-F1; tmux kf25 Ctrl-F1", "\033[1;5P", {ext(94)}},
        {"xterm", "kf34 Ctrl-F10", "\033[21;5~", {ext(103)}},
        {"xterm", "kf35 Ctrl-F11", "\033[23;5~", {ext(137)}},
        {"xterm", "kf36 Ctrl-F12", "\033[24;5~", {ext(138)}},
        {"xterm", "kf37 Ctrl-Shift-F1", "\033[1;6P", {ext(94)}},
        {"xterm", "kf49 Alt-F1", "\033[1;3P", {ext(104)}},
        {"xterm", "kf58 Alt-F10", "\033[21;3~", {ext(113)}},
        {"xterm", "kf59 Alt-F11", "\033[23;3~", {ext(139)}},
        {"xterm", "kf60 Alt-F12", "\033[24;3~", {ext(140)}},
        {"xterm", "kf61 Alt-Shift-F1", "\033[1;4P", {ext(104)}},
        {"xterm", "Shift-F1, SS3 with a modifier", "\033O2P", {ext(84)}},
        {"xterm", "keypad Enter, application keypad", "\033OM", {ENTER_KEY}},
        {"xterm", "keypad 8, application keypad", "\033Ox", {ord('8')}},
        {"putty",
         "End, rxvt Home/End mode; the application keypad's 7, which the editing key wins",
         "\033Ow",
         {END}},
        {"xterm", "keypad +, application keypad", "\033Ok", {ord('+')}},
        {"screen linux putty", "khome; Home, ESC [ n ~ mode", "\033[1~", {HOME}},
        {"screen linux st putty", "kend; End, ESC [ n ~ mode", "\033[4~", {END}},
        {"screen", "tmux kf53 Alt-F5", "\033[15;3~", {ext(108)}},
        {"rxvt", "khome", "\033[7~", {HOME}},
        {"rxvt", "kend", "\033[8~", {END}},
        {"rxvt putty", "kf1; F1, ESC [ n ~ mode", "\033[11~", {ext(59)}},
        {"rxvt", "kf2", "\033[12~", {ext(60)}},
        {"rxvt", "kf3", "\033[13~", {ext(61)}},
        {"rxvt putty-vt400", "kf4; F4, VT400 mode", "\033[14~", {ext(62)}},
        {"rxvt linux", "kf13 Shift-F3", "\033[25~", {ext(86)}},
        {"rxvt", "kf14 Shift-F4", "\033[26~", {ext(87)}},
        {"rxvt", "kf15 Shift-F5", "\033[28~", {ext(88)}},
        {"rxvt", "kf16 Shift-F6", "\033[29~", {ext(89)}},
        {"rxvt", "kf17 Shift-F7", "\033[31~", {ext(90)}},
        {"rxvt", "kf18 Shift-F8", "\033[32~", {ext(91)}},
        {"rxvt", "kf19 Shift-F9", "\033[33~", {ext(92)}},
        {"rxvt linux", "kf20 Shift-F10", "\033[34~", {ext(93)}},
        {"rxvt", "Shift-F11", "\033[23$", {ext(135)}},
        {"rxvt", "Shift-F12", "\033[24$", {ext(136)}},
        {"rxvt", "Ctrl-F1", "\033[11^", {ext(94)}},
        {"rxvt", "Ctrl-Shift-F3", "\033[25^", {ext(96)}},
        {"rxvt", "kLFT5 Ctrl-Left", "\033Od", {ext(115)}},
        {"rxvt", "kRIT5 Ctrl-Right", "\033Oc", {ext(116)}},
        {"rxvt", "kUP5 Ctrl-Up", "\033Oa", {ext(141)}},
        {"rxvt", "kDN5 Ctrl-Down", "\033Ob", {ext(145)}},
        {"rxvt", "kEND5 Ctrl-End", "\033[8^", {ext(117)}},
        {"rxvt", "kHOM5 Ctrl-Home", "\033[7^", {ext(119)}},
        {"rxvt", "kIC5 Ctrl-Ins", "\033[2^", {ext(146)}},
        {"rxvt", "kDC5 Ctrl-Del", "\033[3^", {ext(147)}},
        {"rxvt", "kPRV5 Ctrl-PgUp", "\033[5^", {ext(132)}},
        {"rxvt", "kNXT5 Ctrl-PgDn", "\033[6^", {ext(118)}},
        {"rxvt", "kHOM6 Ctrl-Shift-Home", "\033[7@", {ext(119)}},
        {"rxvt putty-sco", "kLFT Shift-Left; Shift-F6, which rxvt's Shift-Left wins", "\033[d", {LEFT}},
        {"rxvt putty-sco", "kRIT Shift-Right; Shift-F5, which rxvt's Shift-Right wins", "\033[c", {RIGHT}},
        {"rxvt", "Shift-Up", "\033[a", {UP}},
        {"rxvt", "Shift-Down", "\033[b", {DOWN}},
        {"rxvt", "kHOM Shift-Home", "\033[7$", {HOME}},
        {"rxvt", "kDC Shift-Del", "\033[3$", {DEL}},
        {"rxvt", "Alt-Up", "\033\033[A", {UP}},
        {"rxvt", "Alt-F1", "\033\033[11~", {ext(104)}},
        {"rxvt", "Alt-Ctrl-Left", "\033\033Od", {ext(115)}},
        {"linux putty-linux", "kf1; F1, Linux mode", "\033[[A", {ext(59)}},
        {"linux", "kf2", "\033[[B", {ext(60)}},
        {"linux", "kf3", "\033[[C", {ext(61)}},
        {"linux", "kf4", "\033[[D", {ext(62)}},
        {"linux", "kf5", "\033[[E", {ext(63)}},
        {"linux", "kcbt", "\033\t", {ext(15)}},
        {"linux", "keypad 5 names no key", "\033[G", {}},
        {"linux", "ESC [ [ with another final, then a letter", "\033[[Zx", {ord('x')}},
        {"st", "Ins, default keypad mode (insert mode on)", "\033[4h", {INS}},
        {"st", "Shift-Ins, default keypad mode", "\033[4l", {INS}},
        {"st putty-sco", "st's Ctrl-Ins; SCO's Ins", "\033[L", {INS}},
        {"st putty-sco",
         "st's Del, default keypad mode; SCO's F4, where the editing key wins",
         "\033[P",
         {DEL}},
        {"st", "Shift-Del, default keypad mode", "\033[2K", {DEL}},
        {"st", "Shift-Home, default keypad mode", "\033[2J", {HOME}},
        {"st", "Shift-End, default keypad mode", "\033[K", {END}},
        {"st", "Ctrl-End, default keypad mode", "\033[J", {ext(117)}},
        {"st putty-sco", "st's Ctrl-Del; SCO's F1: no key", "\033[Mx", {ord('x')}},
        {"putty-sco", "F5: F2 as the CSI form of SS3 Q, a function key either way", "\033[Q", {ext(60)}},
        {"putty-sco", "Ctrl-F1: no key", "\033[ky", {ord('y')}},
        {"putty-sco", "PgDn, which the Linux console's keypad 5 wins: no key", "\033[Gy", {ord('y')}},
    };
    for (const TerminalRow& row : rows) {
        // Row keeps only a view of this text, so the string has to be a variable that lives
        // through the decoded call; a temporary made in an earlier statement would leave the view
        // dangling.
        const std::string what = std::string(row.terminals) + ": " + std::string(row.what);
        EXPECT_EQ(shown(decoded({what, {row.bytes}, row.keys})), shown(row.keys)) << what;
    }
}

// Line ends, editing bytes and control bytes, from a terminal or a script.
TEST(KeysTest, OrdinaryBytes) {
    // A CR gives Enter at once, so the decoder has to remember it and drop an LF that comes
    // directly after, even in the next read. Any key between them ends that memory, as in "\r",
    // "x", "\n", which gives two Enters. An LF before a CR is not a pair and counts by itself. The
    // NUL row needs sv, since a plain "\0" would make an empty read.
    check({
        {"printable ASCII", {"aZ~ "}, {ord('a'), ord('Z'), ord('~'), ord(' ')}},
        {"CR", {"\r"}, {ENTER_KEY}},
        {"LF alone, a script's line end", {"\n"}, {ENTER_KEY}},
        {"CR LF is one Enter", {"\r\n"}, {ENTER_KEY}},
        {"CR LF split across reads", {"\r", "\n"}, {ENTER_KEY}},
        {"CR CR LF", {"\r\r\n"}, {ENTER_KEY, ENTER_KEY}},
        {"LF LF", {"\n\n"}, {ENTER_KEY, ENTER_KEY}},
        {"LF CR", {"\n\r"}, {ENTER_KEY, ENTER_KEY}},
        {"a script's answer", {"y\n"}, {ord('y'), ENTER_KEY}},
        {"a key between CR and LF", {"\r", "x", "\n"}, {ENTER_KEY, ord('x'), ENTER_KEY}},
        {"DEL is Backspace", {"\x7f"}, {BS_KEY}},
        {"BS is Backspace", {"\b"}, {BS_KEY}},
        {"Tab", {"\t"}, {ord(TAB)}},
        {"Ctrl-C", {"\x03"}, {ord(CTRL_C)}},
        {"Ctrl-A passes through", {"\x01"}, {ord(1)}},
        {"NUL has no key", {"\0"sv}, {UNMAPPED}},
        {"Esc alone", {"\033"}, {ESC_KEY}},
    });
}

// A typed character becomes its code page 437 byte; one that has none, or whose byte is a control byte, is
// refused.
TEST(KeysTest, Utf8Typing) {
    // é is the bytes C3 A9, which make U+00E9 and then byte 0x82. A malformed character is refused
    // once as a whole: C0 AF gives one UNMAPPED, not two. A character cut short takes only its own
    // bytes with it, so the "z" or the Esc sequence that interrupts it still decodes. ⌂ gives byte
    // 127 while the typed byte 0x7F is Backspace, so the change to Backspace must not be made on
    // the mapped result.
    check({
        {"é", {"é"}, {ord(0x82)}},
        {"░", {"░"}, {ord(0xB0)}},
        {"no-break space", {"\u00A0"}, {ord(0xFF)}},
        {"⌂ is byte 127, not Backspace", {"⌂"}, {ord(127)}},
        {"€ has no byte: it carries the character", {"€"}, {unmapped(U'€')}},
        {"☺ would be Ctrl-A", {"☺"}, {unmapped(U'☺')}},
        {"♥ would be Ctrl-C", {"♥"}, {unmapped(U'♥')}},
        {"a four-byte character", {"😀"}, {unmapped(U'😀')}},
        {"é split across reads", {"\xc3", "\xa9"}, {ord(0x82)}},
        {"░ split across three reads", {"\xe2", "\x96", "\x91"}, {ord(0xB0)}},
        {"text around characters", {"aéb"}, {ord('a'), ord(0x82), ord('b')}},
        {"stray continuation byte", {"\x80z"}, {UNMAPPED, ord('z')}},
        {"overlong two-byte /", {"\xc0\xaf"}, {UNMAPPED}},
        {"overlong three-byte /", {"\xe0\x80\xaf"}, {UNMAPPED}},
        {"surrogate", {"\xed\xa0\x80"}, {UNMAPPED}},
        {"beyond U+10FFFF", {"\xf4\x90\x80\x80"}, {UNMAPPED}},
        {"no lead byte at all", {"\xff"}, {UNMAPPED}},
        {"cut short by a letter", {"\xc3z"}, {UNMAPPED, ord('z')}},
        {"cut short by a sequence", {"\xe2\x96\033[A"}, {UNMAPPED, UP}},
        {"unfinished when the input goes quiet", {"\xe2\x96"}, {UNMAPPED}},
        {"not UTF-8: each high byte refused", {"é"}, {UNMAPPED, UNMAPPED}, false},
        {"not UTF-8: ASCII types", {"az"}, {ord('a'), ord('z')}, false},
        {"ISO 8859-1: é £ ° type", {"\xe9\xa3\xb0"}, {ord(0x82), ord(0x9C), ord(0xF8)}, false, true},
        {"ISO 8859-1: ¤ and ¾ have no byte: they carry their characters",
         {"\xa4\xbe"},
         {unmapped(U'¤'), unmapped(U'¾')},
         false,
         true},
    });
}

// What names no key is consumed whole and types nothing; what follows it decodes as usual.
TEST(KeysTest, SequencesThatNameNoKey) {
    // A letter after the sequence shows where it ended: too few bytes consumed would type its
    // tail, too many would swallow the letter. A control byte or an Esc inside a sequence ends it
    // and still counts as itself.
    check({
        {"unknown ~ number, then a letter", {"\033[99~x"}, {ord('x')}},
        {"unknown final, then a letter", {"\033[1;5Xz"}, {ord('z')}},
        {"private marker, a device report", {"\033[?1;2cy"}, {ord('y')}},
        {"intermediate byte", {"\033[1 qy"}, {ord('y')}},
        {"cursor position report, not F3", {"\033[24;80R"}, {}},
        {"bracketed paste start", {"\033[200~"}, {}},
        {"xterm's modifyOtherKeys", {"\033[27;5;13~"}, {}},
        {"~ with no number", {"\033[~a"}, {ord('a')}},
        {"unknown SS3 final", {"\033OXa"}, {ord('a')}},
        {"a control byte cuts a sequence short", {"\033[1\rz"}, {ENTER_KEY, ord('z')}},
        {"Esc cuts a sequence short", {"\033[1\033[B"}, {DOWN}},
        {"a 32-byte sequence is still whole", {"\033[1;111111111111111111111111111A"}, {UP}},
        {"no final in 32 bytes: dropped, typing goes on",
         {"\033[1;1111111111111111111111111111A"},
         {ord('A')}},
        {"digits after a dropped sequence type",
         {"\033[111111111111111111111111111111", "12"},
         {ord('1'), ord('2')}},
    });
}

// ESC ESC: the first is the Esc key unless a sequence follows, which then has Alt.
TEST(KeysTest, EscThenEsc) {
    // The first Esc cannot be given out until the byte after the second one is known: "[" may make
    // both part of one Alt key, while "x" makes them two Esc keys. If the sequence then stays
    // unfinished, the first Esc is still a key and only the sequence is dropped, so ESC ESC [
    // gives one Esc.
    check({
        {"two Esc keys", {"\033\033"}, {ESC_KEY, ESC_KEY}},
        {"three Esc keys", {"\033\033\033"}, {ESC_KEY, ESC_KEY, ESC_KEY}},
        {"Esc, Esc, then x", {"\033\033x"}, {ESC_KEY, ESC_KEY, ord('x')}},
        {"Esc, then Esc in a later read", {"\033", "\033"}, {ESC_KEY, ESC_KEY}},
        {"Alt-Up over two reads", {"\033\033", "[A"}, {UP}},
        {"Esc, then an unfinished sequence", {"\033\033["}, {ESC_KEY}},
    });
}

TEST(KeysTest, KeysInOneReadComeInOrder) {
    // In the split rows the earlier reads must give no key at all. "1;5" arriving alone would
    // otherwise be typed as three characters before the final D makes it Ctrl-Left.
    check({
        {"mixed",
         {"\033[A\033OBab\r\033[3~é"},
         {UP, ext(SCAN_CTRL_DOWN), ord('a'), ord('b'), ENTER_KEY, DEL, ord(0x82)}},
        {"a sequence over four reads", {"\033", "[", "1;5", "D"}, {ext(115)}},
        {"SS3 over two reads", {"\033O", "P"}, {ext(59)}},
        {"Linux F1 over two reads", {"\033[", "[A"}, {ext(59)}},
    });
}

// The key expected for one pasted character. It differs from ord(byte), so a table that expects
// paste('a') fails if the decoder loses the mark.
Key paste(unsigned char byte) {
    return pasted(ord(byte));
}

// Bracketed paste: the marks give no key, a pasted character is a pasted key, and a pasted line end or other
// control character is nothing at all, so a paste can never end a line.
TEST(KeysTest, PastedText) {
    // Inside a paste an Esc that does not begin the end mark is dropped like other control bytes,
    // and what follows it is text: ESC [ A leaves "[" and "A". In the row with a CR before the
    // paste, the LF inside is dropped as a control byte, and the LF after the end mark is an Enter
    // of its own, because the paste came between it and the CR.
    check({
        {"a word", {"\033[200~ab\033[201~"}, {paste('a'), paste('b')}},
        {"a line end and a y",
         {"\033[200~text\ny\033[201~"},
         {paste('t'), paste('e'), paste('x'), paste('t'), paste('y')}},
        {"every control byte dropped", {"\033[200~\r\n\t\b\x7f\x03\x1a\033a\033[201~"}, {paste('a')}},
        {"a sequence inside is no key", {"\033[200~\033[A\033[201~"}, {paste('['), paste('A')}},
        {"a character of code page 437", {"\033[200~é\033[201~"}, {paste(0x82)}},
        {"a character that code page 437 lacks", {"\033[200~€\033[201~"}, {pasted(unmapped(U'€'))}},
        {"the marks split over reads", {"\033[2", "00~a\033", "[20", "1~\r"}, {paste('a'), ENTER_KEY}},
        {"typing after the paste", {"\033[200~a\033[201~\rb"}, {paste('a'), ENTER_KEY, ord('b')}},
        {"a CR before the paste, its LF inside",
         {"a\r\033[200~\nb\033[201~\n"},
         {ord('a'), ENTER_KEY, paste('b'), ENTER_KEY}},
        {"an end mark alone is no key", {"\033[201~a"}, {ord('a')}},
    });
    // The mark sets a pasted "y" apart from a typed one, so code that must not take an answer from
    // a paste can ask for it. It does not make the key an extended one.
    EXPECT_TRUE(is_pasted(paste('y')));
    EXPECT_FALSE(is_pasted(ord('y')));
    EXPECT_FALSE(is_pasted(UP));
    EXPECT_FALSE(is_extended(paste('y')));
    // as_typed takes the mark off again and gives back the exact key, for an extended key as well
    // as an ordinary one.
    EXPECT_EQ(as_typed(paste('y')), ord('y'));
    EXPECT_EQ(as_typed(pasted(UP)), UP);
}

// A piece of the end mark is never typed, however quiet the input: it waits for its rest, and when the paste
// is over unfinished the piece goes with it.
TEST(KeysTest, AnUnfinishedEndMarkWaitsAndGoesWithThePaste) {
    Decoder decoder;
    // The end mark is the six bytes ESC [ 2 0 1 ~, and the first four of them have come here,
    // after the pasted "a".
    feed(decoder, "\033[200~a\033[20");
    EXPECT_EQ(take_key(decoder, 0), paste('a'));
    // Ten times the quiet that settles an Esc elsewhere. Were the piece given up here, the rest of
    // the mark, "1~", would arrive as pasted text and the paste would never end.
    EXPECT_EQ(take_key(decoder, ESC_QUIET_MS * 10), std::nullopt);
    // Only this call gives the piece up. It also ends the paste itself: the "b" fed below is
    // expected as a typed key, without the mark.
    end_unfinished_paste(decoder);
    EXPECT_EQ(decoder.pending, "");
    feed(decoder, "b");
    EXPECT_EQ(take_key(decoder, 0), ord('b'));
}

// Every row decoded again split in two reads at every place, and once a byte to each read: the keys must not
// depend on where the reads end.
void check_split_everywhere(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        // The splits are cut from reads[0] alone, so a row with more reads would lose the others
        // without notice.
        ASSERT_EQ(row.reads.size(), 1u) << row.what;
        const std::string_view bytes = row.reads[0];
        // A text of n bytes is decoded n + 1 times for n above 1: whole, cut in two at n - 1
        // places, and byte by byte. For ESC a b c that makes five.
        std::vector<Row> splits = {row};
        // The cut runs from 1 to size - 1, so neither piece is empty. The pieces are views into
        // the row's own literal and stay valid as long as it does.
        for (std::size_t at = 1; at < bytes.size(); ++at)
            splits.push_back(
                {row.what, {bytes.substr(0, at), bytes.substr(at)}, row.keys, row.utf8, row.latin1});
        // The reads are filled in below, one for each byte. The flags are copied too; without them
        // the ISO 8859-1 row would be decoded as UTF-8 and its é refused.
        Row bytewise{row.what, {}, row.keys, row.utf8, row.latin1};
        for (std::size_t at = 0; at < bytes.size(); ++at)
            bytewise.reads.push_back(bytes.substr(at, 1));
        splits.push_back(bytewise);
        for (const Row& split : splits) {
            // The label of a split is the same as its row's, so the message also shows the cut,
            // with control bytes escaped by PrintToString.
            std::string where;
            for (const std::string_view read : split.reads)
                where += "[" + testing::PrintToString(std::string(read)) + "]";
            EXPECT_EQ(shown(decoded(split)), shown(split.keys)) << split.what << " read as " << where;
        }
    }
}

// Esc and then bytes that start no sequence: the Esc key (it clears the line), then each of those bytes as
// the key it is, however the reads cut them.
TEST(KeysTest, EscThenBytesThatStartNoSequence) {
    // After an Esc, the next byte decides without any quiet: a letter, digit or control byte here
    // makes it the Esc key and is then decoded as if it had come alone. "[" and "O" are absent
    // because they do start sequences, and so is Tab, since the Linux console sends ESC Tab for
    // Shift-Tab. Esc before é also tests a cut between the two bytes of the character.
    check_split_everywhere({
        {"Esc, then letters", {"\033abc"}, {ESC_KEY, ord('a'), ord('b'), ord('c')}},
        {"Esc, then a digit and a space", {"\0331 "}, {ESC_KEY, ord('1'), ord(' ')}},
        {"Esc, then Enter", {"\033\r"}, {ESC_KEY, ENTER_KEY}},
        {"Esc, then Ctrl-C", {"\033\x03"}, {ESC_KEY, ord(CTRL_C)}},
        {"Esc, then é", {"\033é"}, {ESC_KEY, ord(0x82)}},
        {"Esc, letters, then Left", {"\033ab\033[D"}, {ESC_KEY, ord('a'), ord('b'), LEFT}},
        {"Esc twice, then letters", {"\033\033ab"}, {ESC_KEY, ESC_KEY, ord('a'), ord('b')}},
        {"letters, Esc, letters", {"x\033yz"}, {ord('x'), ESC_KEY, ord('y'), ord('z')}},
        {"Esc, then ISO 8859-1 é", {"\033\xe9"}, {ESC_KEY, ord(0x82)}, false, true},
    });
}

// The cursor keys in normal cursor-key mode, which the program sets: CSI A to D are the arrows, SS3 A to D
// PuTTY's Ctrl-arrows, and xterm's modifier forms stay Ctrl-Right and Ctrl-Left.
TEST(KeysTest, CursorKeysInNormalMode) {
    // ESC [ D and ESC O D differ in one byte and must stay different keys, Left and Ctrl-Left.
    // That reading holds only while the terminal is in normal mode: in application mode a plain
    // Left would arrive as ESC O D and be taken for Ctrl-Left. Home and End have no such split, so
    // their SS3 forms stay plain.
    check_split_everywhere({
        {"Up", {"\033[A"}, {UP}},
        {"Down", {"\033[B"}, {DOWN}},
        {"Right", {"\033[C"}, {RIGHT}},
        {"Left", {"\033[D"}, {LEFT}},
        {"PuTTY Ctrl-Up", {"\033OA"}, {ext(SCAN_CTRL_UP)}},
        {"PuTTY Ctrl-Down", {"\033OB"}, {ext(SCAN_CTRL_DOWN)}},
        {"PuTTY Ctrl-Right", {"\033OC"}, {ext(SCAN_CTRL_RIGHT)}},
        {"PuTTY Ctrl-Left", {"\033OD"}, {ext(SCAN_CTRL_LEFT)}},
        {"xterm Ctrl-Right", {"\033[1;5C"}, {ext(SCAN_CTRL_RIGHT)}},
        {"xterm Ctrl-Left", {"\033[1;5D"}, {ext(SCAN_CTRL_LEFT)}},
        {"SS3 Home and End stay", {"\033OH\033OF"}, {HOME, END}},
        {"Ctrl-Left, then letters", {"\033ODab"}, {ext(SCAN_CTRL_LEFT), ord('a'), ord('b')}},
        {"Left, Ctrl-Left, Right", {"\033[D\033OD\033[C"}, {LEFT, ext(SCAN_CTRL_LEFT), RIGHT}},
    });
}

struct Quiet {
    std::string_view what;
    std::string_view bytes;
    // The same quiet is passed to every take_key call of the row, so one row can give several
    // keys, as ESC ESC does at 50 ms.
    int quiet_ms;
    std::vector<Key> keys;  // every key taken after that much quiet
    // Tells a sequence that was dropped from one that is still pending: neither gives a key, but
    // only the pending one waits.
    bool waits;             // the decoder then still waits for more bytes
};

// The Esc key, and the end of every unfinished sequence, is decided by quiet: 49 ms is too early, 50 is not.
TEST(KeysTest, QuietDecidesUnfinishedSequences) {
    // The limit is written out as 49 and 50 instead of ESC_QUIET_MS, so a change to the constant
    // shows up here. Esc before 0xC3 gives its key even at 49 ms, since that byte starts no
    // sequence; only the unfinished character goes on waiting. At 50 ms ESC [ gives nothing, not
    // even an Esc key, because it was already the start of a sequence.
    const std::vector<Quiet> rows = {
        {"lone Esc", "\033", 49, {}, true},
        {"lone Esc", "\033", 50, {ESC_KEY}, false},
        {"ESC [", "\033[", 49, {}, true},
        {"ESC [", "\033[", 50, {}, false},
        {"ESC O", "\033O", 49, {}, true},
        {"ESC O", "\033O", 50, {}, false},
        {"CSI with parameters", "\033[1;5", 49, {}, true},
        {"CSI with parameters", "\033[1;5", 50, {}, false},
        {"ESC [ [", "\033[[", 49, {}, true},
        {"ESC [ [", "\033[[", 50, {}, false},
        {"ESC ESC", "\033\033", 49, {}, true},
        {"ESC ESC", "\033\033", 50, {ESC_KEY, ESC_KEY}, false},
        {"Esc, unfinished character", "\033\xc3", 49, {ESC_KEY}, true},
        {"Esc, unfinished character", "\033\xc3", 50, {ESC_KEY, UNMAPPED}, false},
        {"unfinished character", "\xe2\x96", 49, {}, true},
        {"unfinished character", "\xe2\x96", 50, {UNMAPPED}, false},
        {"a whole key needs no quiet", "\033[A", 0, {UP}, false},
        {"a key ahead of an unfinished one", "a\033", 0, {ord('a')}, true},
        {"nothing pending", "", 0, {}, false},
    };
    for (const Quiet& row : rows) {
        Decoder decoder;
        feed(decoder, row.bytes);
        std::vector<Key> keys;
        while (auto key = take_key(decoder, row.quiet_ms))
            keys.push_back(*key);
        EXPECT_EQ(shown(keys), shown(row.keys)) << row.what << " after " << row.quiet_ms << " ms";
        // Asked after the keys are taken, because taking them is what settles or drops the
        // unfinished bytes.
        EXPECT_EQ(waits_for_more(decoder), row.waits) << row.what << " after " << row.quiet_ms << " ms";
    }
}

// Once the Esc key is taken, the bytes that come later start afresh.
TEST(KeysTest, BytesAfterATakenEscAreTyping) {
    Decoder decoder;
    feed(decoder, "\033");
    // One millisecond short of the limit the Esc must stay pending, and the failed attempt must
    // not use it up, or the next line would find nothing.
    EXPECT_EQ(take_key(decoder, ESC_QUIET_MS - 1), std::nullopt);
    EXPECT_EQ(take_key(decoder, ESC_QUIET_MS), ESC_KEY);
    feed(decoder, "[A");
    // The same "[A" that would have made Up with a pending Esc is now two typed characters. The
    // price of deciding by quiet is that a sequence delayed beyond the limit falls apart in this
    // way.
    EXPECT_EQ(take_key(decoder, 0), ord('['));
    EXPECT_EQ(take_key(decoder, 0), ord('A'));
    EXPECT_FALSE(waits_for_more(decoder));
}

TEST(KeysTest, KeyForms) {
    // An extended key is a zero byte and then the scan number, and "H" is byte 72, the number of
    // Up. The length has to be given, as a plain literal would end at the zero.
    EXPECT_EQ(ext(SCAN_UP), std::string("\0H", 2));
    EXPECT_EQ(ord('a'), "a");
    struct Form {
        Key key;
        bool extended;
        bool function_key;
    };
    // The function keys lie in three ranges, 59 to 68, 84 to 113 and 133 to 140, and the rows test
    // both ends of each with neighbours outside them. The ordinary ";" is byte 59, the same number
    // as F1, so the test for a function key has to look at the form first. ord(0) is a single zero
    // byte, so a leading zero alone does not make a key extended.
    const std::vector<Form> rows = {
        {ord('a'), false, false},
        {ord(';'), false, false},
        {ord(0), false, false},
        {UP, true, false},
        {ext(SCAN_CTRL_LEFT), true, false},
        {ext(59), true, true},
        {ext(68), true, true},
        {ext(69), true, false},
        {ext(83), true, false},
        {ext(84), true, true},
        {ext(113), true, true},
        {ext(114), true, false},
        {ext(133), true, true},
        {ext(140), true, true},
        {ext(141), true, false},
        {UNMAPPED, true, false},
    };
    for (const Form& row : rows) {
        // The message shows the key's bytes, which is enough to find the row, as the rows carry no
        // text of their own.
        EXPECT_EQ(is_extended(row.key), row.extended) << shown({row.key});
        EXPECT_EQ(is_function_key(row.key), row.function_key) << shown({row.key});
    }
}

}  // namespace
}  // namespace kestrel::keys
