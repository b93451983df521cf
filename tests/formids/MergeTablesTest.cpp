// The merge's tables of objects and its slices on threads: values found again whatever the keys'
// pattern (dense, sparse, outside the span shown first, colliding homes), and slices taken in order.
#include "formids/FlatTable.h"
#include "formids/IdTable.h"
#include "formids/InOrderOnThreads.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace {

TEST(FlatTable, KeepsEveryValueThroughGrowthAndFindsNoOtherKey) {
    FlatTable<std::uint64_t, std::uint32_t> table;
    std::map<std::uint64_t, std::uint32_t> expected;
    // Keys that share low bits, as FormIDs of many files do, and a key of zero.
    for (std::uint64_t i = 0; i < 5000; ++i) {
        const std::uint64_t key = (i % 7) << 40 | (i * 4096);
        const auto [value, fresh] = table.TryEmplace(key, static_cast<std::uint32_t>(i));
        EXPECT_EQ(fresh, expected.emplace(key, static_cast<std::uint32_t>(i)).second);
        EXPECT_EQ(*value, expected.at(key));
    }
    EXPECT_EQ(table.Size(), expected.size());
    for (const auto& [key, value] : expected) ASSERT_NE(table.Find(key), nullptr) << key;
    for (const auto& [key, value] : expected) EXPECT_EQ(*table.Find(key), value);
    EXPECT_EQ(table.Find(std::uint64_t{1} << 63), nullptr);
    std::size_t visited = 0;
    table.ForEach([&](std::uint64_t key, std::uint32_t value) {
        EXPECT_EQ(expected.at(key), value);
        ++visited;
    });
    EXPECT_EQ(visited, expected.size());
}

TEST(IdTable, FindsWhatWasMadeWhetherTheIdsAreDenseOrSparse) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> expected;  // shown before Prepare
        std::vector<std::uint32_t> made;      // then made, some outside what was shown
    };
    const std::vector<Case> cases{
        {"dense", {0x800, 0x801, 0x803}, {0x800, 0x803, 0x7FF, 0x804, 0xFFFFFF, 0}},
        {"sparse", {0x800, 0xFFFFFF}, {0x800, 0xFFFFFF, 0x900}},
        {"none shown", {}, {0x800, 0}},
    };
    for (const Case& c : cases) {
        IdTable<std::uint32_t> table;
        for (std::uint32_t id : c.expected) table.Expect(id);
        table.Prepare();
        for (std::uint32_t id : c.made) {
            EXPECT_TRUE(table.TryEmplace(id, id + 1).second) << c.what << " " << id;
            EXPECT_FALSE(table.TryEmplace(id, 7).second) << c.what << " " << id;
        }
        for (std::uint32_t id : c.made) {
            ASSERT_NE(table.Find(id), nullptr) << c.what << " " << id;
            EXPECT_EQ(*table.Find(id), id + 1) << c.what;
        }
        EXPECT_EQ(table.Find(0x802), nullptr) << c.what;  // in the span, never made
        std::size_t visited = 0;
        table.ForEach([&](std::uint32_t id, std::uint32_t value) {
            EXPECT_EQ(value, id + 1) << c.what;
            ++visited;
        });
        EXPECT_EQ(visited, c.made.size()) << c.what;
    }
}

TEST(InOrderOnThreads, TakesEverySliceInOrderAndStopsWhereTheTakingStops) {
    std::vector<std::size_t> taken;
    const auto work = [](std::size_t slice) { return slice * slice; };
    EXPECT_TRUE(InOrderOnThreads(50, work, [&](std::size_t result) {
        taken.push_back(result);
        return true;
    }));
    ASSERT_EQ(taken.size(), 50u);
    for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i * i);

    taken.clear();
    EXPECT_FALSE(InOrderOnThreads(50, work, [&](std::size_t result) {
        taken.push_back(result);
        return taken.size() < 3;
    }));
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 4}));

    const auto failing = [](std::size_t slice) {
        if (slice == 4) throw std::runtime_error("slice 4");
        return slice;
    };
    EXPECT_THROW(InOrderOnThreads(10, failing, [](std::size_t) { return true; }), std::runtime_error);
}

}  // namespace
