// Memory for many blocks of one size, such as a tree's nodes: taken from an upstream resource in
// chunks that grow, each block given back kept for the next, everything given back to upstream
// when the pool goes. A block costs a few instructions, where the library's pool looks up the
// size's pool and the chunk of each block; blocks of another size go to upstream as they are.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

class SameSizePool : public std::pmr::memory_resource {
public:
    SameSizePool(std::size_t size, std::size_t alignment, std::pmr::memory_resource* upstream);
    ~SameSizePool() override;
    SameSizePool(const SameSizePool&) = delete;
    SameSizePool& operator=(const SameSizePool&) = delete;

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    struct Given {
        Given* next;
    };
    struct Chunk {
        void* at;
        std::size_t bytes;
    };
    std::size_t alignment_, size_;  // each block's place a multiple of alignment_ apart
    std::pmr::memory_resource* upstream_;
    Given* given_ = nullptr;  // blocks given back
    char* next_ = nullptr;    // the rest of the last chunk: [next_, end_)
    char* end_ = nullptr;
    std::vector<Chunk> chunks_;
};
