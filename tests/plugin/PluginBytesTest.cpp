// The words a group scan stops at, found through the file's bytes as the loader walk finds them:
// the plain scan below the size at which tags are found ahead, the found positions above it; both
// stop where reading every word stops.
#include "format/LittleEndian.h"
#include "format/Tag.h"
#include "platform/FileContents.h"
#include "plugin/PluginBytes.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <vector>

using namespace plugin_builder;

namespace {

// Where reading every word from `from` stops.
std::int64_t EveryWordStop(const Bytes& bytes, std::int64_t from, std::int64_t limit, std::uint32_t a, std::uint32_t b) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    std::int64_t at = from;
    while (at >= 0 && at + 4 <= limit && at + 4 <= size) {
        const std::uint32_t word = MakeUInt32LE(&bytes[static_cast<std::size_t>(at)]);
        if (word == a || word == b) break;
        at += 4;
    }
    return at;
}

Bytes RandomFile(std::mt19937& random, std::size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // Tags at any alignment, some across buffer boundaries; "GRUx" and "CExL" start like tags.
    const char* const tags[] = {"GRUP", "WRLD", "CELL", "NPC_", "GRUx", "CExL"};
    for (std::size_t i = 0; i < 200 + size / 2048; ++i) {
        const std::size_t at = random() % (size - 4);
        std::copy_n(tags[i % std::size(tags)], 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return bytes;
}

// The pairs the loaders skip to: the worldspace loader's, a typed loader's (found ahead in a large
// file or not), and one of each.
const std::uint32_t skipPairs[][2] = {{Tag("GRUP").Value(), Tag("WRLD").Value()},
                                      {Tag("CELL").Value(), Tag("CELL").Value()},
                                      {Tag("NPC_").Value(), Tag("NPC_").Value()},
                                      {Tag("CELL").Value(), Tag("NPC_").Value()}};

}  // namespace

// Files below the mapping threshold are read, larger ones mapped where the system maps files; in
// the largest, tags are found ahead.
class PluginBytesOfSize : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PluginBytesOfSize, StopWhereReadingEveryWordStops) {
    std::mt19937 random(12345);
    const Bytes bytes = RandomFile(random, GetParam());
    TempFile file(bytes);
    PluginBytes plugin;
    ASSERT_TRUE(plugin.Open(file.Path()));
    ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), plugin.Bytes().begin(), plugin.Bytes().end()));

    const auto size = static_cast<std::int64_t>(bytes.size());
    std::int64_t from = 0;
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        // Mostly on from the last stop, as a scan goes; now and then anywhere, past the end too.
        if (random() % 4 == 0) from = static_cast<std::int64_t>(random() % (bytes.size() + 2000)) - 10;
        const std::int64_t limit = from + static_cast<std::int64_t>(random() % 400'000) - 3;
        const auto& tags = skipPairs[random() % std::size(skipPairs)];
        const std::int64_t stop = plugin.NextWordExcept(plugin.Bytes(), from, limit, tags[0], tags[1]);
        ASSERT_EQ(stop, EveryWordStop(bytes, from, limit, tags[0], tags[1])) << from << " to " << limit;
        from = stop < size ? stop + 1 + static_cast<std::int64_t>(random() % 4) : 0;
    }
}

INSTANTIATE_TEST_SUITE_P(ReadAndMapped, PluginBytesOfSize,
                         ::testing::Values(std::size_t{700'001}, FileContents::MappingThreshold + 4097,
                                           TagPositions::SmallestFile + 3 * TagPositions::SliceSize + 4099));

TEST(PluginBytes, OpenFailsWithTheSystemsReason) {
    PluginBytes plugin;
    const Expected<void, FileError> opened = plugin.Open("/nonexistent-folder/none.esp");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.Error(), SystemError(ENOENT));
    EXPECT_TRUE(plugin.Bytes().empty());
}
