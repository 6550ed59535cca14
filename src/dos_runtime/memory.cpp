// The memory and string functions that the compiler and the standard library's headers call, each one string
// instruction: every address lies in the program's one segment, DS = ES.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count) {
    void* d = destination;
    asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) {
    if (destination <= source) return memcpy(destination, source, count);
    // Overlapping with the source ahead: copied backwards, from the last byte.
    char* d = static_cast<char*>(destination) + count - 1;
    const char* s = static_cast<const char*>(source) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    return destination;
}

void* memset(void* destination, int byte, std::size_t count) {
    void* d = destination;
    asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(byte) : "memory");
    return destination;
}

int memcmp(const void* left, const void* right, std::size_t count) {
    const unsigned char* l = static_cast<const unsigned char*>(left);
    const unsigned char* r = static_cast<const unsigned char*>(right);
    for (; count > 0; --count, ++l, ++r) {
        if (*l != *r) return *l - *r;
    }
    return 0;
}

void* memchr(const void* bytes, int byte, std::size_t count) {
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    for (; count > 0; --count, ++b) {
        if (*b == static_cast<unsigned char>(byte)) return const_cast<unsigned char*>(b);
    }
    return nullptr;
}

std::size_t strlen(const char* text) {
    const char* end = text;
    while (*end != '\0')
        ++end;
    return static_cast<std::size_t>(end - text);
}
}
