#include "forms/SameSizePool.h"

#include <algorithm>
#include <new>

namespace {
constexpr std::size_t FirstChunk = std::size_t{16} << 10;  // bytes
// Chunks grow up to the size from which the programs' default resource asks for large pages.
constexpr std::size_t LargestChunk = std::size_t{2} << 20;
}  // namespace

SameSizePool::SameSizePool(std::size_t size, std::size_t alignment, std::pmr::memory_resource* upstream)
    : alignment_(std::max(alignment, alignof(Given))),
      size_((std::max(size, sizeof(Given)) + alignment_ - 1) / alignment_ * alignment_),
      upstream_(upstream) {}

SameSizePool::~SameSizePool() {
    for (const Chunk& chunk : chunks_) upstream_->deallocate(chunk.at, chunk.bytes, alignment_);
}

void* SameSizePool::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (bytes > size_ || alignment > alignment_) return upstream_->allocate(bytes, alignment);
    if (given_ != nullptr) {
        Given* block = given_;
        given_ = block->next;
        return block;
    }
    if (next_ == end_) {
        const std::size_t chunkBytes =
            chunks_.empty() ? FirstChunk : std::min(LargestChunk, 2 * chunks_.back().bytes);
        const std::size_t blocks = (chunkBytes + size_ - 1) / size_;  // at least chunkBytes
        chunks_.reserve(chunks_.size() + 1);  // so that the chunk is never lost to a failed push
        void* chunk = upstream_->allocate(blocks * size_, alignment_);
        chunks_.push_back({chunk, blocks * size_});
        next_ = static_cast<char*>(chunk);
        end_ = next_ + blocks * size_;
    }
    void* block = next_;
    next_ += size_;
    return block;
}

void SameSizePool::do_deallocate(void* block, std::size_t bytes, std::size_t alignment) {
    if (bytes > size_ || alignment > alignment_) return upstream_->deallocate(block, bytes, alignment);
    given_ = ::new (block) Given{given_};
}
