// The DOS and BIOS calls of KESTREL.COM: the registers in, the interrupt, the registers and the carry flag
// out. DS and ES stay the program's own segment, as they are in a .COM.
#pragma once

#include <cstdint>

namespace kestrel::dos {

struct Registers {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    std::uint16_t si = 0;
    std::uint16_t di = 0;
};

// INT 21h; true when the call set the carry flag, AX then holding the DOS error code.
inline bool int21(Registers& r) {
    bool carry;
    asm volatile("int $0x21"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=@ccc"(carry)
                 :
                 : "memory");
    return carry;
}

// INT 10h, the video BIOS. BP and ES are kept, which some BIOSes change.
inline void int10(Registers& r) {
    asm volatile("push %%bp\n\tpush %%es\n\tint $0x10\n\tpop %%es\n\tpop %%bp"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
                 :
                 : "memory", "cc");
}

constexpr std::uint16_t ah(std::uint8_t function, std::uint8_t al = 0) {
    return static_cast<std::uint16_t>(function << 8 | al);
}

// One byte of the segment at `segment`:`offset`, and one 16-bit word, read and written through FS.
inline std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset) {
    std::uint8_t value;
    asm volatile("mov %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "b"(offset) : "memory");
    return value;
}

inline std::uint16_t far_word(std::uint16_t segment, std::uint16_t offset) {
    std::uint16_t value;
    asm volatile("mov %1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(segment), "b"(offset) : "memory");
    return value;
}

inline void set_far_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
    asm volatile("mov %0, %%fs\n\tmovw %2, %%fs:(%1)" : : "r"(segment), "b"(offset), "r"(value) : "memory");
}

}  // namespace kestrel::dos
