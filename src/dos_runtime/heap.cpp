// The heap: one free list in address order, first fit, neighbours joined again when freed. The dialogue asks
// for a few small texts at a time, as often as the sysop answers N, so freed memory must come back.
#include <cstddef>
#include <new>

#include "dos_runtime/runtime.h"

namespace kestrel::dos_runtime {

namespace {

struct Free {
    std::size_t size;  // of the whole block, this header included
    Free* next;
};

// A block in use keeps its size in front of the bytes handed out.
constexpr std::size_t HEADER = sizeof(std::size_t);
constexpr std::size_t SMALLEST = sizeof(Free);

Free* free_list = nullptr;

void* allocate(std::size_t bytes) {
    std::size_t size = (bytes + HEADER + SMALLEST - 1) & ~(SMALLEST - 1);
    if (size < bytes) size = 0;  // wrapped around: no block is that big
    for (Free** link = &free_list; *link != nullptr; link = &(*link)->next) {
        Free* block = *link;
        if (size == 0 || block->size < size) continue;
        char* start = reinterpret_cast<char*>(block);
        if (block->size - size >= SMALLEST) {
            // The tail of the block is handed out; the rest stays in the list where it was.
            block->size -= size;
            start += block->size;
        } else {
            size = block->size;
            *link = block->next;
        }
        *reinterpret_cast<std::size_t*>(start) = size;
        return start + HEADER;
    }
    end_with_line("KESTREL: not enough memory");
}

void release(void* bytes) {
    if (bytes == nullptr) return;
    Free* block = reinterpret_cast<Free*>(static_cast<char*>(bytes) - HEADER);
    Free* before = nullptr;
    Free* after = free_list;
    while (after != nullptr && after < block) {
        before = after;
        after = after->next;
    }
    block->next = after;
    if (after != nullptr && reinterpret_cast<char*>(block) + block->size == reinterpret_cast<char*>(after)) {
        block->size += after->size;
        block->next = after->next;
    }
    if (before == nullptr) {
        free_list = block;
    } else if (reinterpret_cast<char*>(before) + before->size == reinterpret_cast<char*>(block)) {
        before->size += block->size;
        before->next = block->next;
    } else {
        before->next = block;
    }
}

}  // namespace

void heap_begin(char* begin, char* end) {
    const std::size_t skip = (SMALLEST - reinterpret_cast<std::size_t>(begin) % SMALLEST) % SMALLEST;
    free_list = reinterpret_cast<Free*>(begin + skip);
    free_list->size =
        static_cast<std::size_t>(end - begin - static_cast<std::ptrdiff_t>(skip)) & ~(SMALLEST - 1);
    free_list->next = nullptr;
}

}  // namespace kestrel::dos_runtime

void* operator new(std::size_t bytes) {
    return kestrel::dos_runtime::allocate(bytes);
}

void operator delete(void* bytes) noexcept {
    kestrel::dos_runtime::release(bytes);
}

void operator delete(void* bytes, std::size_t) noexcept {
    kestrel::dos_runtime::release(bytes);
}
