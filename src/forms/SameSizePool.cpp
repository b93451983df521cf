#include "forms/SameSizePool.h"

#include <algorithm>
#include <bit>
#include <new>

namespace {
constexpr std::size_t FirstChunk = std::size_t{16} << 10;  // bytes
// Chunks grow up to the size of a large page, which the programs' default resource asks for from
// that size on. A chunk holds the whole blocks that fit its size: one a byte larger would take a
// second large page, which the system clears whole at the first touch.
constexpr std::size_t LargestChunk = std::size_t{2} << 20;
constexpr std::size_t Doublings = std::bit_width(LargestChunk / FirstChunk) - 1;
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
        const std::size_t chunkBytes = FirstChunk << std::min(chunks_.size(), Doublings);
        const std::size_t blocks = std::max<std::size_t>(chunkBytes / size_, 1);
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
