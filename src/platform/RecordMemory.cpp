#include "platform/RecordMemory.h"

#include <cstdlib>
#include <new>

std::uint8_t* AllocateRecordMemory(std::size_t size) {
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(block);
}

void FreeRecordMemory(std::uint8_t* bytes) { std::free(bytes); }
