#include "plugin/TagPositions.h"

#include "format/ByteSpan.h"
#include "format/Headers.h"
#include "format/LittleEndian.h"
#include "format/StructureWalk.h"
#include "format/Tag.h"
#include "platform/PageAdvice.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <system_error>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
// AVX2 where the compiler builds a function for it alone, chosen when the processor has it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TORVEX_TAG_SCAN_AVX2 1
#include <immintrin.h>
#else
#define TORVEX_TAG_SCAN_AVX2 0
#endif

namespace {

constexpr std::array<Tag, 3> FoundTags = {Tag("WRLD"), Tag("GRUP"), Tag("CELL")};

bool IsFoundTag(std::uint32_t word) {
    return std::any_of(FoundTags.begin(), FoundTags.end(), [word](Tag tag) { return tag.Value() == word; });
}

// A block of starts whose first two bytes are a tag's ("WR", "GR", "CE"): where it begins, and a
// bit for each such start from there; no bits when no block from the asked start on has one.
struct Candidates {
    std::size_t at;
    std::uint32_t starts;
};

#if defined(__SSE2__) || defined(_M_X64)
// Sixteen starts at a time.
Candidates NextCandidatesSse2(const std::uint8_t* bytes, std::size_t at, std::size_t last) {
    const __m128i g = _mm_set1_epi8('G'), w = _mm_set1_epi8('W'), r = _mm_set1_epi8('R');
    const __m128i c = _mm_set1_epi8('C'), e = _mm_set1_epi8('E');
    for (; at + 16 <= last; at += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
        const __m128i grOrWr = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(here, g), _mm_cmpeq_epi8(here, w)),
                                             _mm_cmpeq_epi8(next, r));
        const __m128i ce = _mm_and_si128(_mm_cmpeq_epi8(here, c), _mm_cmpeq_epi8(next, e));
        if (const auto starts = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(grOrWr, ce))); starts != 0)
            return {at, starts};
    }
    return {at, 0};
}
#endif

#if TORVEX_TAG_SCAN_AVX2
// Thirty-two starts at a time, on a processor that has AVX2.
[[gnu::target("avx2")]] Candidates NextCandidatesAvx2(const std::uint8_t* bytes, std::size_t at, std::size_t last) {
    const __m256i g = _mm256_set1_epi8('G'), w = _mm256_set1_epi8('W'), r = _mm256_set1_epi8('R');
    const __m256i c = _mm256_set1_epi8('C'), e = _mm256_set1_epi8('E');
    for (; at + 32 <= last; at += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 1));
        const __m256i grOrWr = _mm256_and_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(here, g), _mm256_cmpeq_epi8(here, w)), _mm256_cmpeq_epi8(next, r));
        const __m256i ce = _mm256_and_si256(_mm256_cmpeq_epi8(here, c), _mm256_cmpeq_epi8(next, e));
        if (const auto starts = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(grOrWr, ce)));
            starts != 0)
            return {at, starts};
    }
    return {at, 0};
}
#endif

// Keeps each candidate start of blocks of Width that is a found tag, from at on while a whole block
// lies before last; where the blocks end.
template <Candidates (*Next)(const std::uint8_t*, std::size_t, std::size_t), std::size_t Width>
std::size_t KeepTagsInBlocks(const std::uint8_t* bytes, std::size_t at, std::size_t last, std::size_t from,
                             std::vector<std::uint32_t>& positions) {
    for (;;) {
        const Candidates found = Next(bytes, at, last);
        if (found.starts == 0) return found.at;
        for (std::uint32_t starts = found.starts; starts != 0; starts &= starts - 1) {
            const std::size_t start = found.at + static_cast<std::size_t>(std::countr_zero(starts));
            if (IsFoundTag(MakeUInt32LE(bytes + start))) positions.push_back(static_cast<std::uint32_t>(start - from));
        }
        at = found.at + Width;
    }
}

}  // namespace

bool TagPositions::CanScan(Scan scan) {
    switch (scan) {
        case Scan::Bytewise: return true;
        case Scan::Sse2:
#if defined(__SSE2__) || defined(_M_X64)
            return true;
#else
            return false;
#endif
        case Scan::Avx2:
#if TORVEX_TAG_SCAN_AVX2
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
    }
    return false;
}

TagPositions::Scan TagPositions::FastestScan() {
    static const Scan fastest = CanScan(Scan::Avx2)   ? Scan::Avx2
                                   : CanScan(Scan::Sse2) ? Scan::Sse2
                                                            : Scan::Bytewise;
    return fastest;
}

void TagPositions::FindTags(const std::uint8_t* bytes, std::size_t size, std::size_t from, std::size_t to,
                            std::vector<std::uint32_t>& positions, Scan scan) {
    const std::size_t last = std::min(to, size >= 3 ? size - 3 : 0);  // after the last whole word's start
    std::size_t at = from;
#if TORVEX_TAG_SCAN_AVX2
    if (scan == Scan::Avx2) at = KeepTagsInBlocks<NextCandidatesAvx2, 32>(bytes, at, last, from, positions);
#endif
#if defined(__SSE2__) || defined(_M_X64)
    if (scan != Scan::Bytewise) at = KeepTagsInBlocks<NextCandidatesSse2, 16>(bytes, at, last, from, positions);
#endif
    for (; at < last; ++at)
        if (IsFoundTag(MakeUInt32LE(bytes + at))) positions.push_back(static_cast<std::uint32_t>(at - from));
}

namespace {

// Where the walk will first ask: the first top-level group labelled "WRLD" or "CELL", as the items
// stand one after another from the header record on. Workers begin there, away from the pages the
// walk is reading before it, and slices before are found when asked; when the items end without
// such a group, nothing is found ahead, and when they break, everything is, from the start.
std::optional<std::size_t> FirstAskedOffset(ByteSpan bytes) {
    std::uint64_t at = 0;
    ItemExtent item = ItemExtentAt(bytes, at, bytes.size());
    for (; item.fits; item = ItemExtentAt(bytes, at, bytes.size())) {
        if (item.group) {
            const Tag label = ReadGroupHeader(bytes.data() + at).LabelTag();
            if (label == Tag("WRLD") || label == Tag("CELL")) return static_cast<std::size_t>(at);
        }
        at = item.end;
    }
    if (at == bytes.size()) return std::nullopt;
    return 0;
}

}  // namespace

bool TagPositions::Finds(std::uint32_t tag) { return IsFoundTag(tag); }

TagPositions::TagPositions(const std::uint8_t* bytes, std::size_t size, unsigned workers)
    : bytes_(bytes), size_(size), sliceCount_((size + SliceSize - 1) / SliceSize) {
    slices_ = std::make_unique<Slice[]>(sliceCount_);
    const std::optional<std::size_t> firstAsked = FirstAskedOffset(ByteSpan(bytes, size));
    if (!firstAsked) return;
    nextSlice_.store(*firstAsked / SliceSize, std::memory_order_relaxed);
    workers_.reserve(workers);
    try {
        for (unsigned i = 0; i < workers; ++i) {
            if (i == 0) {
                // The walk reads the bytes before the workers' start first, and would meet a fault
                // for every few of their pages: the first worker maps them ahead of it.
                workers_.emplace_back([this, walkedFirst = *firstAsked] {
                    MapPagesAhead(bytes_, walkedFirst);
                    Work();
                });
            } else {
                workers_.emplace_back(&TagPositions::Work, this);
            }
        }
    } catch (const std::system_error&) {
        // Fewer threads: the scans' own thread finds what is left.
    }
}

TagPositions::~TagPositions() {
    stopping_.store(true, std::memory_order_relaxed);
    for (std::thread& worker : workers_) worker.join();
}

void TagPositions::Work() {
    while (!stopping_.load(std::memory_order_relaxed) && FindNextSlice()) {
    }
}

bool TagPositions::FindNextSlice() {
    for (;;) {
        const std::size_t slice = nextSlice_.fetch_add(1, std::memory_order_relaxed);
        if (slice >= sliceCount_) return false;
        if (TakeSlice(slice)) {
            Find(slice);
            return true;
        }
    }
}

bool TagPositions::TakeSlice(std::size_t slice) {
    bool expected = false;
    return slices_[slice].taken.compare_exchange_strong(expected, true, std::memory_order_relaxed);
}

void TagPositions::Find(std::size_t slice) {
    Slice& found = slices_[slice];
    const std::size_t start = slice * SliceSize;
    FindTags(bytes_, size_, start, std::min(start + SliceSize, size_), found.positions);
    found.found.store(true, std::memory_order_release);
    // Through the lock, so that a thread about to wait either sees the slice found or is woken.
    { const std::lock_guard<std::mutex> lock(foundLock_); }
    foundSignal_.notify_all();
}

const TagPositions::Slice& TagPositions::FoundSlice(std::size_t slice) {
    Slice& wanted = slices_[slice];
    if (TakeSlice(slice)) Find(slice);
    while (!wanted.found.load(std::memory_order_acquire)) {
        // Another thread is finding it: rather than wait, find a slice no one has taken; once
        // every slice from the workers' start on is taken, wait.
        if (!FindNextSlice()) {
            std::unique_lock<std::mutex> lock(foundLock_);
            foundSignal_.wait(lock, [&wanted] { return wanted.found.load(std::memory_order_acquire); });
        }
    }
    return wanted;
}

std::int64_t TagPositions::NextWord(std::int64_t from, std::int64_t end, std::uint32_t first,
                                    std::uint32_t second) {
    end = std::min(end, static_cast<std::int64_t>(size_));
    if (from < 0 || end - from < 4) return from;
    const std::int64_t afterWords = from + ((end - from) & ~std::int64_t{3});
    for (auto slice = static_cast<std::size_t>(from) / SliceSize; slice < sliceCount_; ++slice) {
        const auto sliceStart = static_cast<std::int64_t>(slice * SliceSize);
        if (sliceStart >= afterWords) break;
        const std::vector<std::uint32_t>& positions = FoundSlice(slice).positions;
        const auto skipped = static_cast<std::uint32_t>(std::max<std::int64_t>(from - sliceStart, 0));
        for (auto at = std::lower_bound(positions.begin(), positions.end(), skipped); at != positions.end(); ++at) {
            const std::int64_t position = sliceStart + *at;
            if (position >= afterWords) return afterWords;
            if ((position - from) % 4 != 0) continue;
            // Read here again: what counts is what this thread reads.
            const std::uint32_t word = MakeUInt32LE(bytes_ + position);
            if (word == first || word == second) return position;
        }
    }
    return afterWords;
}
