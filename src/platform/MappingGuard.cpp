#include "platform/MappingGuard.h"

#ifdef __linux__
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The handler reads this table while any thread may be filling or freeing a slot, so it holds
// nothing but lock-free atomics: a fixed number of slots, each free, being filled, or guarding.
enum SlotState : int { Free, Filling, Guarding };
struct Slot {
    std::atomic<int> state{Free};
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> damaged{false};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::uintptr_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// More files of 1 MB or more than anyone opens in one run; past it, files are read.
constexpr int SlotCount = 1024;
Slot slots[SlotCount];

struct sigaction previousAction {};
std::uintptr_t pageSize = 0;
bool installed = false;

// A fault that is not ours: to the handler that was there before us, or, for the system's own
// action, that action back in place so that the access, made again, ends the process as it would
// have without us.
void PassOn(int signalNumber, siginfo_t* info, void* context) {
    if ((previousAction.sa_flags & SA_SIGINFO) != 0 && previousAction.sa_sigaction != nullptr) {
        previousAction.sa_sigaction(signalNumber, info, context);
    } else if ((previousAction.sa_flags & SA_SIGINFO) == 0 && previousAction.sa_handler != SIG_DFL &&
               previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signalNumber);
    } else {
        ::sigaction(SIGBUS, &previousAction, nullptr);
    }
}

// Only async-signal-safe work: atomic loads and stores, mmap, sigaction.
void OnBusError(int signalNumber, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    // si_code above 0: raised by the system for an access, not sent by a program.
    if (info != nullptr && info->si_code > 0) {
        const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
        for (Slot& slot : slots) {
            if (slot.state.load(std::memory_order_acquire) != Guarding) continue;
            const std::uintptr_t start = slot.start.load(std::memory_order_relaxed);
            const std::uintptr_t end = slot.end.load(std::memory_order_relaxed);
            if (address < start || address >= end) continue;
            slot.damaged.store(true, std::memory_order_release);
            // The whole rest at once: past a cut, every later page faults too.
            const std::uintptr_t page = address & ~(pageSize - 1);
            void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (zeros != MAP_FAILED) {
                errno = savedErrno;
                return;
            }
            break;
        }
    }
    PassOn(signalNumber, info, context);
    errno = savedErrno;
}

void Install() {
    const long size = ::sysconf(_SC_PAGESIZE);
    if (size <= 0) return;
    pageSize = static_cast<std::uintptr_t>(size);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    installed = ::sigaction(SIGBUS, &action, &previousAction) == 0;
}

}  // namespace

int GuardMapping(const void* start, std::size_t size) {
    static std::once_flag once;
    std::call_once(once, Install);
    if (!installed) return -1;
    for (int i = 0; i < SlotCount; ++i) {
        Slot& slot = slots[i];
        int expected = Free;
        if (!slot.state.compare_exchange_strong(expected, Filling, std::memory_order_acquire)) continue;
        const auto first = reinterpret_cast<std::uintptr_t>(start);
        slot.start.store(first, std::memory_order_relaxed);
        slot.end.store(first + size, std::memory_order_relaxed);
        slot.damaged.store(false, std::memory_order_relaxed);
        slot.state.store(Guarding, std::memory_order_release);
        return i;
    }
    return -1;
}

void ReleaseMapping(int slot) { slots[slot].state.store(Free, std::memory_order_release); }

bool MappingDamaged(int slot) { return slots[slot].damaged.load(std::memory_order_acquire); }

#endif
