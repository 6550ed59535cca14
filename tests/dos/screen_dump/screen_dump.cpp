// SCREEN.DAT for the DOS tests, written after KESTREL.COM has ended: a header line with the screen's size,
// the cursor's place (row and column from 1) and its shape (start and end scan lines, start 32 and above when
// it is hidden), the interrupt vectors, whether a key waits, the BIOS clock and the speaker's bits of port
// 61h, then the text screen's characters, row by row, straight from video memory. "DUMP FONT"
// writes FONT.DAT instead: the video BIOS's 8x16 font, 16 bytes a character, by which the DOSBox-X driver
// reads the text of the running screen from its pictures.
#include <cstdint>
#include <string>

#include "dos_runtime/dos.h"

namespace {

using kestrel::dos::ah;
using kestrel::dos::far_byte;
using kestrel::dos::far_word;
using kestrel::dos::Registers;

constexpr std::uint16_t BIOS_DATA = 0x40;

void append_number(std::string& text, unsigned value) {
    char digits[6];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        text += digits[--count];
    text += ' ';
}

bool write_file(const char* name, const std::string& bytes) {
    Registers r{
        .ax = ah(0x3C), .cx = 0, .dx = static_cast<std::uint16_t>(reinterpret_cast<std::size_t>(name))};
    if (kestrel::dos::int21(r)) return false;
    const std::uint16_t handle = r.ax;
    r = {.ax = ah(0x40),
         .bx = handle,
         .cx = static_cast<std::uint16_t>(bytes.size()),
         .dx = static_cast<std::uint16_t>(reinterpret_cast<std::size_t>(bytes.data()))};
    if (kestrel::dos::int21(r) || r.ax != bytes.size()) return false;
    r = {.ax = ah(0x3E), .bx = handle};
    return !kestrel::dos::int21(r);
}

// INT 10h AX=1130h BH=06h: where the 8x16 font lies, in ES:BP.
int write_font() {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    asm volatile("push %%bp\n\tpush %%es\n\tint $0x10\n\tmov %%es, %0\n\tmov %%bp, %1\n\tpop %%es\n\tpop %%bp"
                 : "=S"(segment), "=D"(offset)
                 : "a"(0x1130), "b"(0x0600)
                 : "cx", "dx", "memory", "cc");
    std::string font;
    for (unsigned byte = 0; byte < 256 * 16; ++byte)
        font += static_cast<char>(far_byte(segment, static_cast<std::uint16_t>(offset + byte)));
    return write_file("FONT.DAT", font) ? 0 : 1;
}

}  // namespace

int main(int, char**) {
    const auto* tail = reinterpret_cast<const char*>(0x81);
    if (*reinterpret_cast<const unsigned char*>(0x80) == 5 && tail[1] == 'F') return write_font();
    if (*reinterpret_cast<const unsigned char*>(0x80) != 0) {
        Registers shape{.ax = ah(0x01), .cx = 0x0507};
        kestrel::dos::int10(shape);
    }
    const unsigned cols = far_word(BIOS_DATA, 0x4A);
    const unsigned last_row = far_byte(BIOS_DATA, 0x84);
    const unsigned rows = last_row == 0 ? 25 : last_row + 1;
    const std::uint16_t segment = far_byte(BIOS_DATA, 0x49) == 7 ? 0xB000 : 0xB800;
    const std::uint16_t page = far_word(BIOS_DATA, 0x4E);
    Registers cursor{.ax = ah(0x03), .bx = static_cast<std::uint16_t>(far_byte(BIOS_DATA, 0x62) << 8)};
    kestrel::dos::int10(cursor);

    std::string out;
    const unsigned place = cursor.dx;
    const unsigned shape = cursor.cx;
    const unsigned header[] = {rows, cols, (place >> 8) + 1, (place & 0xFF) + 1, shape >> 8, shape & 0xFF};
    for (const unsigned value : header)
        append_number(out, value);
    for (const std::uint8_t vector : {0x1B, 0x23, 0x24}) {
        const kestrel::dos::Vector v = kestrel::dos::get_vector(vector);
        append_number(out, v.segment);
        append_number(out, v.offset);
    }
    // INT 16h function 01h: the zero flag is clear when a key waits.
    bool none_waiting;
    asm volatile("int $0x16" : "=@ccz"(none_waiting) : "a"(0x0100) : "memory");
    append_number(out, none_waiting ? 0 : 1);
    append_number(out, far_word(BIOS_DATA, 0x6C));
    // Bits 0 and 1 of the system port: the speaker's gate and its data, both clear when it is silent.
    std::uint8_t system_port;
    asm volatile("inb $0x61, %0" : "=a"(system_port));
    append_number(out, system_port & 0x03);
    out += "\r\n";
    for (unsigned cell = 0; cell < rows * cols; ++cell)
        out += static_cast<char>(far_word(segment, static_cast<std::uint16_t>(page + cell * 2)) & 0xFF);

    return write_file("SCREEN.DAT", out) ? 0 : 1;
}
