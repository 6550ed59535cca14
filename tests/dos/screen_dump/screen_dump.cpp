// SCREEN.DAT for the DOS tests, written after KESTREL.COM has ended: a header line with the screen's size,
// the cursor's place (row and column from 1) and its shape (start and end scan lines, start 32 and above when
// it is hidden), then the text screen's characters, row by row, straight from video memory.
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

}  // namespace

int main(int, char**) {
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
    out += "\r\n";
    for (unsigned cell = 0; cell < rows * cols; ++cell)
        out += static_cast<char>(far_word(segment, static_cast<std::uint16_t>(page + cell * 2)) & 0xFF);

    static const char NAME[] = "SCREEN.DAT";
    Registers r{
        .ax = ah(0x3C), .cx = 0, .dx = static_cast<std::uint16_t>(reinterpret_cast<std::size_t>(NAME))};
    if (kestrel::dos::int21(r)) return 1;
    const std::uint16_t handle = r.ax;
    r = {.ax = ah(0x40),
         .bx = handle,
         .cx = static_cast<std::uint16_t>(out.size()),
         .dx = static_cast<std::uint16_t>(reinterpret_cast<std::size_t>(out.data()))};
    if (kestrel::dos::int21(r) || r.ax != out.size()) return 1;
    r = {.ax = ah(0x3E), .bx = handle};
    return kestrel::dos::int21(r) ? 1 : 0;
}
