// The large-page memory resource and the count of usable processors.
#include "platform/LargePageMemory.h"
#include "platform/Processors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace {
constexpr std::size_t LargePage = std::size_t{2} << 20;
}

// Blocks below a large page, one of exactly a large page, and larger ones of odd sizes: each is
// writable in full, aligned as asked, and goes back.
class LargePageBlock : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LargePageBlock, IsWholeAlignedAndGoesBack) {
    std::pmr::memory_resource* memory = LargePageMemory();
    const std::size_t size = GetParam();
    void* block = memory->allocate(size, alignof(std::max_align_t));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
#ifdef __linux__
    if (size >= LargePage) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % LargePage, 0u);
    }
#endif
    std::memset(block, 0xA5, size);
    EXPECT_EQ(static_cast<unsigned char*>(block)[size - 1], 0xA5);
    memory->deallocate(block, size, alignof(std::max_align_t));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargePageBlock,
                         ::testing::Values(std::size_t{1}, std::size_t{4096}, LargePage - 1, LargePage,
                                           LargePage + 1, 3 * LargePage + 12345));

TEST(LargePageMemory, BecomesTheDefaultResourceWhenAskedFor) {
    std::pmr::memory_resource* const before = std::pmr::get_default_resource();
    UseLargePagesForSmallObjects();
    EXPECT_EQ(std::pmr::get_default_resource(), LargePageMemory());
    EXPECT_TRUE(LargePageMemory()->is_equal(*LargePageMemory()));
    EXPECT_FALSE(LargePageMemory()->is_equal(*std::pmr::new_delete_resource()));
    std::pmr::set_default_resource(before);
}

TEST(UsableProcessors, AtLeastOneAndNoMoreThanTheMachineHas) {
    const unsigned usable = UsableProcessors();
    EXPECT_GE(usable, 1u);
    const unsigned machine = std::thread::hardware_concurrency();
    if (machine != 0) {
        EXPECT_LE(usable, machine);
    }
}
