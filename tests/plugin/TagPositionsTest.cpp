#include "format/LittleEndian.h"
#include "format/Tag.h"
#include "plugin/TagPositions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A scan that reads every word: what NextWord must agree with.
std::int64_t ReadEveryWord(const Bytes& bytes, std::int64_t from, std::int64_t end, std::uint32_t first,
                           std::uint32_t second) {
    end = std::min(end, static_cast<std::int64_t>(bytes.size()));
    std::int64_t at = from;
    while (at + 4 <= end) {
        const std::uint32_t word = MakeUInt32LE(&bytes[static_cast<std::size_t>(at)]);
        if (word == first || word == second) return at;
        at += 4;
    }
    return at;
}

// Three slices and a few bytes, tags around every slice's edge and scattered at any alignment.
Bytes SlicedBytes() {
    std::mt19937 random(7);
    Bytes bytes(3 * TagPositions::SliceSize + 5);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const char* const tags[] = {"GRUP", "WRLD", "CELL", "GRUx"};
    std::size_t n = 0;
    for (std::size_t edge = TagPositions::SliceSize; edge < bytes.size(); edge += TagPositions::SliceSize)
        for (std::size_t at = edge - 6; at <= edge + 2 && at + 4 <= bytes.size(); at += 4)
            std::copy_n(tags[n++ % 4], 4, &bytes[at]);
    for (int i = 0; i < 3000; ++i) std::copy_n(tags[n++ % 4], 4, &bytes[random() % (bytes.size() - 4)]);
    std::copy_n("GRUP", 4, &bytes[bytes.size() - 4]);  // the last whole word
    return bytes;
}

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The same bytes laid out as a plugin's top level: a header record, a group of another type over
// the first slice and a half, and a group of secondLabel over the rest: the workers begin at a WRLD
// group, and find nothing ahead in a file without one.
Bytes PluginBytes(const char* secondLabel) {
    Bytes bytes = SlicedBytes();
    std::copy_n("TES4", 4, &bytes[0]);
    PutU32(bytes, 4, 0);
    const std::size_t wrld = TagPositions::SliceSize * 3 / 2 + 2;
    std::copy_n("GRUP", 4, &bytes[20]);
    PutU32(bytes, 24, static_cast<std::uint32_t>(wrld - 20));
    std::copy_n("NPC_", 4, &bytes[28]);
    std::copy_n("GRUP", 4, &bytes[wrld]);
    PutU32(bytes, wrld + 4, static_cast<std::uint32_t>(bytes.size() - wrld));
    std::copy_n(secondLabel, 4, &bytes[wrld + 8]);
    return bytes;
}

}  // namespace

// However many workers find the slices (none: the asking thread finds each itself), from the
// start of bytes of no layout, from the WRLD group of a plugin's, or not at all in a plugin without
// one.
enum class Layout { None, WithWorlds, WithoutWorlds };
class TagPositionsWithWorkers : public ::testing::TestWithParam<std::tuple<Layout, unsigned>> {};

TEST_P(TagPositionsWithWorkers, StopsWhereReadingEveryWordStops) {
    const auto [layout, workers] = GetParam();
    const Bytes bytes = layout == Layout::None         ? SlicedBytes()
                        : layout == Layout::WithWorlds ? PluginBytes("WRLD")
                                                       : PluginBytes("BOOK");
    TagPositions positions(bytes.data(), bytes.size(), workers);
    const auto size = static_cast<std::int64_t>(bytes.size());
    const std::uint32_t pairs[][2] = {{Tag("GRUP").Value(), Tag("WRLD").Value()},
                                      {Tag("CELL").Value(), Tag("CELL").Value()},
                                      {Tag("WRLD").Value(), Tag("WRLD").Value()}};
    const auto agrees = [&](std::int64_t from, std::int64_t end) {
        for (const auto& pair : pairs) {
            if (positions.NextWord(from, end, pair[0], pair[1]) != ReadEveryWord(bytes, from, end, pair[0], pair[1]))
                return false;
        }
        return true;
    };
    // From every start around each slice's edge and the end, to ends around it, to each edge and
    // past the end.
    std::vector<std::int64_t> edges;
    for (std::int64_t edge = 0; edge < size; edge += static_cast<std::int64_t>(TagPositions::SliceSize))
        edges.push_back(edge);
    edges.push_back(size);
    for (const std::int64_t edge : edges) {
        for (std::int64_t from = std::max<std::int64_t>(edge - 9, 0); from <= edge + 9; ++from) {
            for (std::int64_t end = from - 1; end <= from + 9; ++end) ASSERT_TRUE(agrees(from, end)) << from << " to " << end;
            for (const std::int64_t to : edges) ASSERT_TRUE(agrees(from, to + 3)) << from << " to " << to + 3;
        }
    }
    // And from anywhere to anywhere, across slices and past the end.
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        const auto from = static_cast<std::int64_t>(random() % (bytes.size() + 8));
        const std::int64_t end = from + static_cast<std::int64_t>(random() % (2 * TagPositions::SliceSize));
        const auto& pair = pairs[random() % std::size(pairs)];
        ASSERT_EQ(positions.NextWord(from, end, pair[0], pair[1]), ReadEveryWord(bytes, from, end, pair[0], pair[1]))
            << from << " to " << end;
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, TagPositionsWithWorkers,
                         ::testing::Combine(::testing::Values(Layout::None, Layout::WithWorlds, Layout::WithoutWorlds),
                                            ::testing::Values(0u, 1u, 3u)));

// Every scan this processor has finds what reading byte by byte finds: over the whole bytes, and
// from and to every start around the tags at a slice's edge and at the end, so that the blocks of
// each width meet both ends of a stretch at every alignment.
TEST(TagPositions, EveryScanFindsTheStartsThatReadingByteByByteFinds) {
    using Scan = TagPositions::Scan;
    const Bytes bytes = SlicedBytes();
    const auto found = [&](std::size_t from, std::size_t to, Scan scan) {
        std::vector<std::uint32_t> positions;
        TagPositions::FindTags(bytes.data(), bytes.size(), from, to, positions, scan);
        return positions;
    };
    const std::vector<std::uint32_t> all = found(0, bytes.size(), Scan::Bytewise);
    ASSERT_GT(all.size(), 2000u);  // three of every four tags put in are found tags
    EXPECT_TRUE(TagPositions::CanScan(TagPositions::FastestScan()));
    for (const Scan scan : {Scan::Sse2, Scan::Avx2}) {
        if (!TagPositions::CanScan(scan)) continue;
        EXPECT_EQ(found(0, bytes.size(), scan), all) << static_cast<int>(scan);
        for (const std::size_t edge : {TagPositions::SliceSize, 2 * TagPositions::SliceSize, bytes.size()})
            for (std::size_t from = edge - 40; from < edge + 8; ++from)
                for (std::size_t to = from; to < from + 80; ++to)
                    ASSERT_EQ(found(from, to, scan), found(from, to, Scan::Bytewise))
                        << static_cast<int>(scan) << ": " << from << " to " << to;
    }
}

TEST(TagPositions, FindsTheTagsThatScansStepThroughNestedGroupsFor) {
    for (const char* tag : {"GRUP", "WRLD", "CELL"}) EXPECT_TRUE(TagPositions::Finds(Tag::Of(tag).Value())) << tag;
    for (const char* tag : {"NPC_", "DIAL", "GRUx", "CELx"})
        EXPECT_FALSE(TagPositions::Finds(Tag::Of(tag).Value())) << tag;
}
