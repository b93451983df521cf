#include "platform/PageAdvice.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

namespace {
std::uintptr_t PageSize() {
    static const auto size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return size;
}
std::uintptr_t PageStart(std::uintptr_t at) { return at & ~(PageSize() - 1); }
// Advice only: where it fails (an older system, a page past the file's end), pages are mapped as
// they are met, or only still held.
void Advise(std::uintptr_t begin, std::uintptr_t end, int advice) {
    if (begin < end) ::madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}
}  // namespace
#endif

void MapPagesAhead([[maybe_unused]] const std::uint8_t* bytes, [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_READ)
    const auto from = reinterpret_cast<std::uintptr_t>(bytes);
    Advise(PageStart(from), from + size, MADV_POPULATE_READ);
#endif
}

void GivePagesBack([[maybe_unused]] const std::uint8_t* bytes, [[maybe_unused]] std::size_t size) {
#ifdef __linux__
    const auto from = reinterpret_cast<std::uintptr_t>(bytes);
    Advise(PageStart(from + PageSize() - 1), PageStart(from + size), MADV_DONTNEED);
#endif
}
