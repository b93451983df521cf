#include "plugin/PluginStream.h"

#include "format/LittleEndian.h"
#include "platform/Processors.h"

#include <algorithm>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

bool PluginStream::Open(const std::string& path, std::string& error) {
    Close();
    contents_ = FileContents::Open(path, error);
    if (contents_ == nullptr) return false;
    data_ = contents_->Data();
    size_ = static_cast<std::int64_t>(contents_->Size());
    if (contents_->Size() >= TagPositions::SmallestFile) {
        // The walk's own thread is one of the processors; past eight, memory is the bound.
        const unsigned workers = std::min(UsableProcessors(), 8u) - 1;
        tags_ = std::make_unique<TagPositions>(data_, contents_->Size(), workers);
    }
    return true;
}

void PluginStream::Close() {
    tags_.reset();
    contents_.reset();
    data_ = nullptr;
    size_ = 0;
    position_ = 0;
}

const std::uint8_t* PluginStream::BytesAt(std::int64_t position, std::size_t count) const {
    if (position < 0 || position > size_ || count > static_cast<std::size_t>(size_ - position)) return nullptr;
    return data_ + position;
}

void PluginStream::SkipWordsExcept(std::uint32_t first, std::uint32_t second, std::int64_t limit) {
    // docs/behaviour.md: Tags found ahead.
    if (tags_ != nullptr && TagPositions::Finds(first) && TagPositions::Finds(second)) {
        position_ = tags_->NextWord(position_, limit, first, second);
        return;
    }
    const std::int64_t before = std::min(limit, size_) - position_;
    if (before < 4) return;
    const std::uint8_t* word = data_ + position_;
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
    position_ = word - data_;
}
