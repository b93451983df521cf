#include "support/PluginBuilder.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tags.h"
#include "plugin/PluginStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <vector>

using namespace plugin_builder;

namespace {

// The stream's semantics over a plain array: what every read and seek must agree with.
struct ModelStream {
    const Bytes& bytes;
    std::int64_t position = 0;

    std::vector<std::uint8_t> Read(std::size_t count) {
        std::vector<std::uint8_t> out;
        const auto size = static_cast<std::int64_t>(bytes.size());
        while (out.size() < count && position < size) out.push_back(bytes[static_cast<std::size_t>(position++)]);
        return out;
    }
    void SkipWordsExcept(std::uint32_t a, std::uint32_t b, std::int64_t limit) {
        const auto size = static_cast<std::int64_t>(bytes.size());
        while (position + 4 <= limit && position + 4 <= size) {
            const std::uint32_t word = MakeUInt32LE(&bytes[static_cast<std::size_t>(position)]);
            if (word == a || word == b) return;
            position += 4;
        }
    }
};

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
const std::uint32_t skipPairs[][2] = {{TagValue("GRUP"), TagValue("WRLD")},
                                      {TagValue("CELL"), TagValue("CELL")},
                                      {TagValue("NPC_"), TagValue("NPC_")},
                                      {TagValue("CELL"), TagValue("NPC_")}};

}  // namespace

// Files below the mapping threshold are read, larger ones mapped where the system maps files; in
// the largest, tags are found ahead.
class PluginStreamOfSize : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PluginStreamOfSize, AgreesWithAPlainArrayUnderRandomReadsSeeksAndSkips) {
    std::mt19937 random(12345);
    const Bytes bytes = RandomFile(random, GetParam());
    TempFile file(bytes);
    PluginStream stream;
    ASSERT_TRUE(stream.Open(file.Path()));
    ASSERT_EQ(stream.Size(), static_cast<std::int64_t>(bytes.size()));
    ModelStream model{bytes};

    const std::size_t readSizes[] = {0, 1, 2, 3, 4, 4, 4, 7, 100, 4096, 300'000};
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        switch (random() % 5) {
        case 0: {
            const std::size_t count = readSizes[random() % std::size(readSizes)];
            std::vector<std::uint8_t> got(count);
            got.resize(stream.Read(got.data(), count));
            ASSERT_EQ(got, model.Read(count));
            break;
        }
        case 1: {
            const std::int64_t target = static_cast<std::int64_t>(random() % (bytes.size() + 2000)) - 10;
            EXPECT_EQ(stream.Seek(target), target >= 0);
            if (target >= 0) model.position = target;
            break;
        }
        case 2: {
            const std::int64_t delta = static_cast<std::int64_t>(random() % 20001) - 10000;
            const std::int64_t target = model.position + delta;
            EXPECT_EQ(stream.SeekRelative(delta), target >= 0);
            if (target >= 0) model.position = target;
            break;
        }
        case 3: {
            const std::int64_t at = static_cast<std::int64_t>(random() % (bytes.size() + 10)) - 5;
            const std::size_t count = readSizes[random() % std::size(readSizes)];
            const std::uint8_t* got = stream.BytesAt(at, count);
            if (at < 0 || at + static_cast<std::int64_t>(count) > size) {
                ASSERT_EQ(got, nullptr) << at << " + " << count;
            } else {
                ASSERT_NE(got, nullptr) << at << " + " << count;
                ASSERT_TRUE(std::equal(got, got + count, bytes.begin() + at));
            }
            break;
        }
        default: {
            const std::int64_t limit = model.position + static_cast<std::int64_t>(random() % 400'000);
            const auto& tags = skipPairs[random() % std::size(skipPairs)];
            stream.SkipWordsExcept(tags[0], tags[1], limit);
            model.SkipWordsExcept(tags[0], tags[1], limit);
            break;
        }
        }
        ASSERT_EQ(stream.Position(), model.position);
    }
}

INSTANTIATE_TEST_SUITE_P(ReadAndMapped, PluginStreamOfSize,
                         ::testing::Values(std::size_t{700'001}, FileContents::MappingThreshold + 4097,
                                           TagPositions::SmallestFile + 3 * TagPositions::SliceSize + 4099));

TEST(PluginStream, ReadsShortAtTheEndAndNothingPastIt) {
    TempFile file(Bytes{1, 2, 3, 4, 5, 6});
    PluginStream stream;
    ASSERT_TRUE(stream.Open(file.Path()));
    std::uint8_t word[4] = {};
    EXPECT_EQ(stream.Read(word, 4), 4u);
    EXPECT_EQ(stream.Read(word, 4), 2u);
    EXPECT_EQ(word[0], 5);
    EXPECT_EQ(word[1], 6);
    EXPECT_EQ(stream.Read(word, 4), 0u);
    EXPECT_TRUE(stream.Seek(1'000'000));
    EXPECT_EQ(stream.Read(word, 4), 0u);
    EXPECT_EQ(stream.Position(), 1'000'000);
}

TEST(PluginStream, OpenFailsWithTheSystemsReason) {
    PluginStream stream;
    const Expected<void, FileError> opened = stream.Open("/nonexistent-folder/none.esp");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.Error(), SystemError(ENOENT));
    EXPECT_FALSE(stream.IsOpen());
    std::uint8_t word[4];
    EXPECT_EQ(stream.Read(word, 4), 0u);
}
