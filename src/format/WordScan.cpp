#include "format/WordScan.h"

#include "format/LittleEndian.h"

#include <algorithm>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

std::int64_t ScanWordsExcept(ByteSpan bytes, std::int64_t from, std::int64_t limit, std::uint32_t first,
                             std::uint32_t second) {
    const std::int64_t before = std::min(limit, static_cast<std::int64_t>(bytes.size())) - from;
    if (from < 0 || before < 4) return from;
    const std::uint8_t* word = bytes.data() + from;
    const std::uint8_t* const last = word + (static_cast<std::size_t>(before) & ~std::size_t{3});
#if defined(__SSE2__) || defined(_M_X64)
    // Four words at a time while no tag is among them.
    const __m128i firstTags = _mm_set1_epi32(static_cast<int>(first));
    const __m128i secondTags = _mm_set1_epi32(static_cast<int>(second));
    while (last - word >= 16) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi32(words, firstTags), _mm_cmpeq_epi32(words, secondTags));
        if (_mm_movemask_epi8(hits) != 0) break;
        word += 16;
    }
#endif
    for (; word != last; word += 4) {
        const std::uint32_t value = MakeUInt32LE(word);
        if (value == first || value == second) break;
    }
    return word - bytes.data();
}
