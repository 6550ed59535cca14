// The DOS and BIOS calls of KESTREL.COM: the registers in, the interrupt, the registers and the carry flag
// out. DS and ES stay the program's own segment, as they are in a .COM.
#pragma once

#include <cstddef>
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

// An interrupt vector as functions 35h and 25h read and set it.
struct Vector {
    std::uint16_t offset = 0;
    std::uint16_t segment = 0;
};

inline Vector get_vector(std::uint8_t number) {
    Vector v;
    asm volatile("push %%es\n\tint $0x21\n\tmov %%es, %1\n\tpop %%es"
                 : "=b"(v.offset), "=r"(v.segment)
                 : "a"(static_cast<std::uint16_t>(0x3500 | number))
                 : "memory", "cc");
    return v;
}

inline void set_vector(std::uint8_t number, Vector v) {
    asm volatile("push %%ds\n\tmov %2, %%ds\n\tint $0x21\n\tpop %%ds"
                 :
                 : "a"(static_cast<std::uint16_t>(0x2500 | number)), "d"(v.offset), "r"(v.segment)
                 : "memory", "cc");
}

// A handler of the program's own, in its one segment.
inline Vector vector_to(void (*handler)()) {
    Vector v;
    v.offset = static_cast<std::uint16_t>(reinterpret_cast<std::size_t>(handler));
    asm("mov %%cs, %0" : "=r"(v.segment));
    return v;
}

// The address of a byte of the program's segment, as DOS takes it in DX, SI or DI.
inline std::uint16_t near(const void* address) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::size_t>(address));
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
