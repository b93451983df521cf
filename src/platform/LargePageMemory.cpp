#include "platform/LargePageMemory.h"

#include <cstdint>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

#ifdef __linux__
constexpr std::size_t LargePage = std::size_t{2} << 20;

std::size_t WholePages(std::size_t bytes) { return (bytes + LargePage - 1) & ~(LargePage - 1); }
#endif

class LargePageResource final : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
#ifdef __linux__
        if (bytes >= LargePage && alignment <= LargePage) {
            // Mapped with a page to spare, so that a large page's boundary lies inside; the rest
            // is given back.
            const std::size_t size = WholePages(bytes);
            void* mapped = ::mmap(nullptr, size + LargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED) throw std::bad_alloc();
            const auto start = reinterpret_cast<std::uintptr_t>(mapped);
            const std::uintptr_t aligned = (start + LargePage - 1) & ~(LargePage - 1);
            if (aligned != start) ::munmap(mapped, aligned - start);
            if (aligned + size != start + size + LargePage)
                ::munmap(reinterpret_cast<void*>(aligned + size), start + LargePage - aligned);
            // Advice only: where large pages are not given, the block is ordinary memory.
            ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
            return reinterpret_cast<void*>(aligned);
        }
#endif
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }

    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
#ifdef __linux__
        if (bytes >= LargePage && alignment <= LargePage) {
            ::munmap(block, WholePages(bytes));
            return;
        }
#endif
        std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

}  // namespace

std::pmr::memory_resource* LargePageMemory() {
    // Never destroyed: as the default resource it may be asked until the very end.
    static auto* const resource = new LargePageResource;
    return resource;
}

void UseLargePagesForSmallObjects() { std::pmr::set_default_resource(LargePageMemory()); }
