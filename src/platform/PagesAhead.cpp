#include "platform/PagesAhead.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

void MapPagesAhead([[maybe_unused]] const std::uint8_t* bytes, [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_READ)
    static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(bytes) & ~(pageSize - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(bytes) + size;
    // Advice only: where it fails (an older system, a page past the file's end), the pass maps
    // the pages as it meets them.
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
#endif
}
