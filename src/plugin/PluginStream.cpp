#include "plugin/PluginStream.h"

#include "platform/SystemFile.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tags.h"

#include <algorithm>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {
constexpr std::size_t BufferCapacity = 256 * 1024;
}

PluginStream::PluginStream() : buffer_(new std::uint8_t[BufferCapacity]) {
    begin_ = cur_ = end_ = buffer_.get();
}

PluginStream::~PluginStream() { Close(); }

bool PluginStream::Open(const std::string& path, std::string& error) {
    Close();
    std::int64_t size = 0;
    file_ = OpenRegularFile(path, size, error);
    if (file_ == nullptr) return false;
    size_ = size;
    filePos_ = 0;
    return true;
}

void PluginStream::Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
    filePos_ = 0;
    bufferPos_ = 0;
    begin_ = cur_ = end_ = buffer_.get();
}

bool PluginStream::Seek(std::int64_t position) {
    if (position < 0) return false;
    if (position >= bufferPos_ && position <= bufferPos_ + (end_ - begin_)) {
        cur_ = begin_ + (position - bufferPos_);
        return true;
    }
    begin_ = cur_ = end_ = buffer_.get();
    bufferPos_ = position;
    return true;
}

std::size_t PluginStream::Fill(std::size_t need) {
    const auto kept = static_cast<std::size_t>(end_ - cur_);
    if (kept >= need || file_ == nullptr) return kept;
    const std::int64_t position = Position();
    std::memmove(buffer_.get(), cur_, kept);
    begin_ = cur_ = buffer_.get();
    end_ = begin_ + kept;
    bufferPos_ = position;

    const std::int64_t readFrom = position + static_cast<std::int64_t>(kept);
    if (readFrom >= size_) return kept;  // nothing more in the file; no system call
    if (filePos_ != readFrom) {
        if (!SeekFile(file_, readFrom)) return kept;
        filePos_ = readFrom;
    }
    std::uint8_t* writeAt = buffer_.get() + kept;
    const std::size_t got = std::fread(writeAt, 1, BufferCapacity - kept, file_);
    filePos_ += static_cast<std::int64_t>(got);
    end_ = writeAt + got;
    return kept + got;
}

std::size_t PluginStream::ReadSlow(std::uint8_t* into, std::size_t count) {
    std::size_t done = static_cast<std::size_t>(end_ - cur_);
    if (done != 0) std::memcpy(into, cur_, done);
    cur_ = end_;
    while (done < count) {
        const std::size_t rest = count - done;
        if (rest >= BufferCapacity) {
            // Large reads go straight into the caller's memory.
            const std::int64_t position = Position();
            if (file_ == nullptr || position >= size_) break;
            if (filePos_ != position) {
                if (!SeekFile(file_, position)) break;
                filePos_ = position;
            }
            const std::size_t got = std::fread(into + done, 1, rest, file_);
            filePos_ += static_cast<std::int64_t>(got);
            done += got;
            begin_ = cur_ = end_ = buffer_.get();
            bufferPos_ = filePos_;
            if (got < rest) break;
        } else {
            const std::size_t available = Fill(rest);
            if (available == 0) break;
            const std::size_t take = std::min(available, rest);
            std::memcpy(into + done, cur_, take);
            cur_ += take;
            done += take;
            if (take < rest) break;
        }
    }
    return done;
}

std::size_t PluginStream::ReadAt(std::int64_t position, std::uint8_t* into, std::size_t count) {
    const std::int64_t back = Position();
    if (!Seek(position)) return 0;
    const std::size_t got = Read(into, count);
    if (got == count && count >= BufferCapacity) {
        // Lend the copy to the stream: the words that follow are then read from memory, not again
        // from the file.
        begin_ = cur_ = into;
        end_ = into + count;
        bufferPos_ = position;
    }
    Seek(back);
    return got;
}

void PluginStream::SkipWordsExcept(std::uint32_t first, std::uint32_t second, std::int64_t limit) {
    for (;;) {
        const std::int64_t before = limit - Position();
        if (before < 4) return;
        const auto span = static_cast<std::size_t>(std::min<std::int64_t>(before, end_ - cur_));
        const std::uint8_t* word = cur_;
        const std::uint8_t* const last = cur_ + (span & ~std::size_t{3});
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
        cur_ = word;
        if (word != last) return;
        if (Fill(4) < 4) return;
    }
}
