// Text made on a thread of its own and written here: every byte written in order however the
// making cuts it; a refused block stops the making, and a failure or exception of the making
// comes out of the call.
#include "merge/TextMadeAhead.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Blocks of these sizes, each of its own letters, so that a lost, doubled or swapped block shows.
std::vector<std::string> Blocks(const std::vector<std::size_t>& sizes) {
    std::vector<std::string> blocks;
    for (std::size_t b = 0; b < sizes.size(); ++b) {
        std::string block(sizes[b], ' ');
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + (b * 7 + i) % 26);
        blocks.push_back(block);
    }
    return blocks;
}

struct Cutting {
    const char* name;
    std::vector<std::size_t> sizes;
};
void PrintTo(const Cutting& cutting, std::ostream* out) { *out << cutting.name; }

const Cutting Cuttings[] = {
    {"Nothing", {}},
    {"LessThanAHandedBlock", {1, 100, 0, 65536}},
    {"ManyBlocksWhoseWritingWaitsForTheMaking", std::vector<std::size_t>(100, 65536 + 3)},
    {"OneBlockLargerThanTwoHanded", {10, 2500000, 10}},
};

class TextMadeAhead : public testing::TestWithParam<Cutting> {};

TEST_P(TextMadeAhead, WritesWhatWasMadeInItsOrder) {
    const std::vector<std::string> blocks = Blocks(GetParam().sizes);
    std::string made, written;
    EXPECT_TRUE(WriteMadeAhead(
        [&](const TextBlockWriter& give) {
            for (const std::string& block : blocks) {
                made += block;
                if (!give(block)) return false;
            }
            return true;
        },
        [&](std::string_view block) {
            written += block;
            return true;
        }));
    EXPECT_EQ(written, made);
}

INSTANTIATE_TEST_SUITE_P(Cuttings, TextMadeAhead, testing::ValuesIn(Cuttings),
                         [](const auto& info) { return std::string(info.param.name); });

// A refused block stops the making at the next block it hands over; what was written is where
// the text begins.
TEST(TextMadeAheadFailure, ARefusedBlockStopsTheMaking) {
    const std::vector<std::string> blocks = Blocks(std::vector<std::size_t>(200, 65536));
    std::string made, written;
    bool stopped = false;
    int writes = 0;
    EXPECT_FALSE(WriteMadeAhead(
        [&](const TextBlockWriter& give) {
            for (const std::string& block : blocks) {
                made += block;
                if (!give(block)) {
                    stopped = true;
                    return false;
                }
            }
            return true;
        },
        [&](std::string_view block) {
            if (++writes == 2) return false;
            written += block;
            return true;
        }));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(made.substr(0, written.size()), written);
    EXPECT_LT(made.size(), 200u * 65536);
}

TEST(TextMadeAheadFailure, AFailedMakingFailsTheCall) {
    std::string written;
    const auto write = [&](std::string_view block) {
        written += block;
        return true;
    };
    EXPECT_FALSE(WriteMadeAhead(
        [](const TextBlockWriter& give) {
            give("begun");
            return false;
        },
        write));
    EXPECT_EQ(written, "begun");
    EXPECT_THROW(WriteMadeAhead(
                     [](const TextBlockWriter& give) -> bool {
                         give("begun");
                         throw std::runtime_error("made no more");
                     },
                     write),
                 std::runtime_error);
}

}  // namespace
