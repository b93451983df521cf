#include "platform/RecordMemory.h"

#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
#ifdef __linux__
constexpr std::size_t HugePageSize = std::size_t{2} << 20;

// Aligned to a huge page, so that the kernel can back the whole block with them; posix_memalign's
// memory goes back with free like any other.
void* AllocateInHugePages(std::size_t size) {
    void* block = nullptr;
    if (posix_memalign(&block, HugePageSize, size) != 0) return nullptr;
    // Only advice: when it is refused, the block still works with small pages.
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}
#endif
}  // namespace

std::uint8_t* AllocateRecordMemory(std::size_t size) {
    void* block = nullptr;
#ifdef __linux__
    if (size >= HugePageSize) block = AllocateInHugePages(size);
#endif
    if (block == nullptr) block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(block);
}

void FreeRecordMemory(std::uint8_t* bytes) { std::free(bytes); }
