// The DOS terminal edge: each frame's runs written straight into video memory with the screen's usual
// attribute, the cursor placed and shaped through the video BIOS, the bell rung on the speaker itself as the
// BIOS rings it (DOS's standard output may be a file, and the video BIOS's own bell is a teletype write,
// which DOSBox-X lets blank the cell under the cursor). Keys from the console come from the keyboard BIOS as
// the PC gives them (its buffer's entries, a character and a scan code), handed to the core in that form; a
// redirected standard input is read through DOS, byte by byte, a 0 byte and the scan after it as one key.
// While it waits for a key the program gives its time slice back to a multitasker or to DOSBox.
//
// Ctrl-C and Ctrl-Break are keys of the dialogue, and DOS must never see them: it would write "^C", end the
// program, or leave a key for its prompt. So for the run DOS's own Ctrl-C checking is off, the console
// device is in raw mode (no check on its reads and writes), the keys never pass through DOS's console input,
// and the Ctrl-C and Ctrl-Break handlers only note the key. What a look at the keyboard finds is handed to
// the core as it is, which makes it keys: one Ctrl-Break arrives twice, as the BIOS's call of INT 1Bh and as
// a 0000h entry in the keyboard buffer, and the core takes the two as one key.
#include <cstdint>
#include <cstdlib>

#include "console/terminal_edge_video.h"
#include "dos_runtime/dos.h"

extern "C" {
extern volatile std::uint8_t kestrel_ctrl_c_seen;
extern volatile std::uint8_t kestrel_break_seen;
void kestrel_ctrl_c_handler();
void kestrel_break_handler();
}

namespace kestrel::terminal_edge {

namespace {

using dos::ah;
using dos::far_byte;
using dos::far_word;

constexpr std::uint16_t BIOS_DATA = 0x40;
constexpr std::uint16_t ATTRIBUTE = 0x0700;  // light grey on black
constexpr std::uint16_t HIDDEN_CURSOR = 0x2000;
constexpr std::uint8_t CTRL_C_VECTOR = 0x23;
constexpr std::uint8_t BREAK_VECTOR = 0x1B;
constexpr std::uint16_t STANDARD_INPUT = 0;
constexpr std::uint16_t STANDARD_OUTPUT = 1;
constexpr std::uint16_t STANDARD_ERROR = 2;

std::uint16_t video_segment = 0xB800;
std::uint16_t page_start = 0;  // the active page's offset in video memory
std::uint8_t page = 0;
std::uint16_t underline = 0x0607;  // the cursor's shapes, start and end scan line
std::uint16_t block = 0x0007;
std::uint16_t shape_at_start = 0x0607;
Size size;

constexpr std::uint16_t DEVICE = 0x80;  // IOCTL 4400h's bits: a character device,
constexpr std::uint16_t RAW = 0x20;     // in raw mode

dos::Vector saved_ctrl_c;
dos::Vector saved_break;
std::uint8_t saved_break_checking = 0;
bool started = false;

bool input_console = true;
bool output_console = true;
bool input_ended = false;

// The device information of standard input and output as they were, when they are the console.
std::uint16_t saved_input_device = 0;
std::uint16_t saved_output_device = 0;

// IOCTL 4400h: the handle's device information; 0 for a file or on an error.
std::uint16_t device_information(std::uint16_t handle) {
    dos::Registers r{.ax = ah(0x44, 0x00), .bx = handle};
    if (dos::int21(r)) return 0;
    return r.dx;
}

// The handle is a character device and the console's input (bit 0) or output (bit 1) side.
bool is_console(std::uint16_t device, std::uint16_t side) {
    return (device & DEVICE) != 0 && (device & side) != 0;
}

// IOCTL 4401h: sets the device information (its high byte must be 0).
void set_device_information(std::uint16_t handle, std::uint16_t device) {
    dos::Registers r{.ax = ah(0x44, 0x01), .bx = handle, .dx = static_cast<std::uint16_t>(device & 0xFF)};
    dos::int21(r);
}

void bios_cursor(std::uint8_t function, std::uint16_t cx, std::uint16_t dx) {
    dos::Registers r{.ax = ah(function), .bx = static_cast<std::uint16_t>(page << 8), .cx = cx, .dx = dx};
    dos::int10(r);
}

void place_cursor(int row, int col) {
    bios_cursor(0x02, 0, static_cast<std::uint16_t>((row - 1) << 8 | (col - 1)));
}

void write_cell(int row, int col, unsigned char byte) {
    const auto cell = static_cast<std::uint16_t>((row - 1) * size.cols + (col - 1));
    dos::set_far_word(video_segment, static_cast<std::uint16_t>(page_start + cell * 2), ATTRIBUTE | byte);
}

// The speaker's tone comes from the timer's channel 2 (ports 42h and 43h), let through by bits 0 and 1 of the
// system port 61h.
constexpr std::uint16_t TIMER_CHANNEL_2 = 0x42;
constexpr std::uint16_t TIMER_COMMAND = 0x43;
constexpr std::uint16_t SYSTEM_PORT = 0x61;
constexpr std::uint8_t SPEAKER_ON = 0x03;
constexpr std::uint8_t CHANNEL_2_SQUARE_WAVE = 0xB6;  // channel 2, low byte then high byte, mode 3
constexpr std::uint16_t BELL_DIVISOR = 1331;          // of the timer's 1,193,182 Hz: 896 Hz, the BIOS's tone
constexpr int BELL_TICKS = 9;                         // the BIOS's 31/64 of a second

void out_byte(std::uint16_t port, std::uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

std::uint8_t in_byte(std::uint16_t port) {
    std::uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

// Gives the time slice back: to Windows, OS/2 or DOSBox-X through INT 2Fh AX=1680h, and to DOS's idle
// handlers (TSRs, network shells) through INT 28h.
void idle() {
    std::uint16_t ax = 0x1680;
    asm volatile("int $0x2f\n\tint $0x28" : "+a"(ax) : : "memory", "cc", "bx", "cx", "dx", "si", "di");
}

// The keyboard BIOS's next key without taking it (INT 16h function 01h): the scan code in the high byte, the
// character in the low one; false when none waits.
bool bios_key_waiting(std::uint16_t& key) {
    std::uint16_t ax = ah(0x01);
    bool none;
    asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none) : : "memory");
    key = ax;
    return !none;
}

// Takes the key that waits (function 00h).
std::uint16_t bios_key() {
    std::uint16_t ax = ah(0x00);
    asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
    return ax;
}

// Clears bit 7 of 40:71h, which the BIOS sets at each Ctrl-Break and DOS or its shell may read.
void clear_bios_break_flag() {
    asm volatile("mov %0, %%fs\n\tandb $0x7F, %%fs:0x71" : : "r"(BIOS_DATA) : "memory", "cc");
}

// One byte of a redirected standard input (function 3Fh); false at its end.
bool input_byte(unsigned char& byte) {
    dos::Registers r{.ax = ah(0x3F), .bx = STANDARD_INPUT, .cx = 1, .dx = dos::near(&byte)};
    return !dos::int21(r) && r.ax == 1;
}

// One look at the keyboard, each thing it finds taken so that it comes once: the Ctrl-Break handler's note,
// the keyboard buffer's entry, or, with no entry waiting, the Ctrl-C handler's note. The core makes the keys
// (console/bios_keys.h). The BIOS's Ctrl-Break flag is cleared at each look, so that nothing of a Ctrl-Break
// is left for DOS to find. False when the look found nothing.
bool look(Input& input) {
    // The handler's note first: a Ctrl-Break whose buffer entry came meanwhile is then still one key.
    input.breaks = kestrel_break_seen;
    kestrel_break_seen = 0;
    clear_bios_break_flag();
    input.ctrl_c = 0;
    input.entry.reset();
    std::uint16_t waiting = 0;
    if (bios_key_waiting(waiting)) {
        input.entry = bios_key();
    } else {
        input.ctrl_c = kestrel_ctrl_c_seen;
        kestrel_ctrl_c_seen = 0;
    }
    return input.breaks != 0 || input.entry || input.ctrl_c != 0;
}

bool redirected_key(std::string& key) {
    unsigned char byte = 0;
    if (!input_byte(byte)) return false;
    key.assign(1, static_cast<char>(byte));
    if (byte != 0) return true;
    unsigned char scan = 0;
    if (!input_byte(scan)) return false;
    key += static_cast<char>(scan);
    return true;
}

// Function 40h: to a file when the handle was redirected, else to the console through DOS.
void write_handle(std::uint16_t handle, std::string_view bytes) {
    dos::Registers r{.ax = ah(0x40),
                     .bx = handle,
                     .cx = static_cast<std::uint16_t>(bytes.size()),
                     .dx = dos::near(bytes.data())};
    dos::int21(r);
}

// The BIOS clock at 40:6Ch, which ticks 18.2 times a second.
std::uint16_t timer_ticks() {
    return far_word(BIOS_DATA, 0x6C);
}

std::uint16_t ticks_since(std::uint16_t begin) {
    return static_cast<std::uint16_t>(timer_ticks() - begin);
}

// Puts back what start() changed, on every way out, in the reverse order: the console device's mode (standard
// input and output may share one entry, so output's goes back first), the Ctrl-C and Ctrl-Break vectors (DOS
// itself restores only the first from the PSP), DOS's Ctrl-C checking, and the cursor's shape.
void restore() {
    if (!started) return;
    started = false;
    if (output_console) set_device_information(STANDARD_OUTPUT, saved_output_device);
    if (input_console) set_device_information(STANDARD_INPUT, saved_input_device);
    dos::set_vector(CTRL_C_VECTOR, saved_ctrl_c);
    dos::set_vector(BREAK_VECTOR, saved_break);
    dos::Registers r{.ax = ah(0x33, 0x01), .dx = saved_break_checking};
    dos::int21(r);
    bios_cursor(0x01, shape_at_start, 0);
}

// One bell: the tone on for its length, counted on the BIOS clock while the time slice is given back, then
// the system port as it was. Interrupts wait while the timer takes its two bytes.
void ring_bell() {
    asm volatile("pushf\n\tcli" : : : "memory");
    out_byte(TIMER_COMMAND, CHANNEL_2_SQUARE_WAVE);
    out_byte(TIMER_CHANNEL_2, BELL_DIVISOR & 0xFF);
    out_byte(TIMER_CHANNEL_2, BELL_DIVISOR >> 8);
    asm volatile("popf" : : : "memory", "cc");
    const std::uint8_t system_port = in_byte(SYSTEM_PORT);
    out_byte(SYSTEM_PORT, system_port | SPEAKER_ON);
    pause_ticks(BELL_TICKS);
    out_byte(SYSTEM_PORT, system_port);
}

}  // namespace

Streams find() {
    const std::uint8_t mode = far_byte(BIOS_DATA, 0x49);
    video_segment = mode == 7 ? 0xB000 : 0xB800;
    if (mode == 7) {
        underline = 0x0B0C;
        block = 0x000C;
    }
    size.cols = far_word(BIOS_DATA, 0x4A);
    const std::uint8_t last_row = far_byte(BIOS_DATA, 0x84);  // kept by EGA and VGA only
    size.rows = last_row == 0 ? 25 : last_row + 1;
    page_start = far_word(BIOS_DATA, 0x4E);
    page = far_byte(BIOS_DATA, 0x62);
    dos::Registers r{.ax = ah(0x03), .bx = static_cast<std::uint16_t>(page << 8)};
    dos::int10(r);
    shape_at_start = r.cx;

    saved_input_device = device_information(STANDARD_INPUT);
    saved_output_device = device_information(STANDARD_OUTPUT);
    input_console = is_console(saved_input_device, 0x01);
    output_console = is_console(saved_output_device, 0x02);

    Streams streams;
    streams.input_terminal = input_console;
    streams.output_terminal = output_console;
    // Video memory is the screen, whatever standard output is.
    streams.drawn = true;
    streams.size = size;
    return streams;
}

void take(const Modes&) {
    // Ctrl-C is a key of the dialogue: DOS's own check is turned off for the run, the console is raw, and
    // the handlers keep DOS and the BIOS from ending the program.
    dos::Registers r{.ax = ah(0x33, 0x00)};
    dos::int21(r);
    saved_break_checking = static_cast<std::uint8_t>(r.dx & 0xFF);
    r = {.ax = ah(0x33, 0x01), .dx = 0};
    dos::int21(r);
    saved_ctrl_c = dos::get_vector(CTRL_C_VECTOR);
    saved_break = dos::get_vector(BREAK_VECTOR);
    dos::set_vector(CTRL_C_VECTOR, dos::vector_to(kestrel_ctrl_c_handler));
    dos::set_vector(BREAK_VECTOR, dos::vector_to(kestrel_break_handler));
    if (input_console) set_device_information(STANDARD_INPUT, saved_input_device | RAW);
    if (output_console) set_device_information(STANDARD_OUTPUT, device_information(STANDARD_OUTPUT) | RAW);
    started = true;
    std::atexit(restore);

    bios_cursor(0x01, HIDDEN_CURSOR, 0);
}

void write_video(const presentation::Frame& frame) {
    // Once the screen is given back nothing more is drawn, and the cursor keeps the shape it had at the
    // start.
    if (!started) return;
    if (frame.cleared) {
        for (int row = 1; row <= size.rows; ++row) {
            for (int col = 1; col <= size.cols; ++col)
                write_cell(row, col, ' ');
        }
    }
    for (const presentation::Run& run : frame.runs) {
        int col = run.col;
        for (const char byte : run.cells)
            write_cell(run.row, col++, static_cast<unsigned char>(byte));
    }
    for (int bell = 0; bell < frame.bells; ++bell)
        ring_bell();
    place_cursor(frame.cursor_row, frame.cursor_col);
    const std::uint16_t shape = frame.cursor_shape == presentation::CursorShape::block ? block : underline;
    bios_cursor(0x01, frame.cursor_visible ? shape : HIDDEN_CURSOR, 0);
}

Input wait_ticks(int ticks) {
    Input input;
    if (input_ended) {
        input.ended = true;
        return input;
    }
    if (!input_console) {
        if (!redirected_key(input.bytes)) input.ended = input_ended = true;
        return input;
    }
    const std::uint16_t begin = timer_ticks();
    while (!look(input)) {
        if (ticks >= 0 && ticks_since(begin) >= static_cast<std::uint16_t>(ticks)) break;
        idle();
    }
    return input;
}

void drop_input() {
    if (!input_console) return;
    Input dropped;
    while (look(dropped)) {
    }
}

void pause_ticks(int ticks) {
    const std::uint16_t begin = timer_ticks();
    while (ticks_since(begin) < static_cast<std::uint16_t>(ticks))
        idle();
}

// The screen stays as the last frame left it, the cursor where that frame put it.
void give_back() {
    restore();
}

void write_output(std::string_view bytes) {
    write_handle(STANDARD_OUTPUT, bytes);
}

void write_error(std::string_view bytes) {
    write_handle(STANDARD_ERROR, bytes);
}

// KESTREL.COM writes standard output only for the error report, whose status already tells of a failure.
std::string close_output() {
    return {};
}

}  // namespace kestrel::terminal_edge
