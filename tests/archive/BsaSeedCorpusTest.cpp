// The fuzz target's seed corpus is the writer's archives: plain and compressed files, the toggle
// bit, several folders, and an empty archive. The files in fuzz/bsa/corpus must be these bytes,
// so that the seeds follow the writer (and the reader, which the round-trip tests hold to it).
#include "support/BsaBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace bsa_builder;

namespace {

struct Seed {
    const char* file;
    bool compressedByDefault;
    std::vector<BsaEntry> entries;
};

std::vector<Seed> Seeds() {
    const std::vector<BsaEntry> several = {
        {"sound\\voice\\a.esp\\imperial\\m", "q_greeting_00000801_1.mp3", Contents("ID3 mp3 frames mp3 frames")},
        {"sound\\voice\\a.esp\\imperial\\m", "q_greeting_00000801_1.lip", Contents("lip lip lip lip"), true},
        {"meshes\\clutter", "box.nif", Contents("NetImmerse File Format"), true},
        {"textures", "stone.dds", Contents("DDS DDS DDS DDS DDS DDS")},
    };
    return {{"plain.bsa", false, several}, {"compressed.bsa", true, several}, {"empty.bsa", false, {}}};
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BsaSeedCorpus, IsTheWritersArchives) {
    for (const Seed& seed : Seeds()) {
        SCOPED_TRACE(seed.file);
        const std::string path = std::string(TORVEX_BSA_CORPUS_DIR) + "/" + seed.file;
        const std::vector<std::uint8_t> expected = BuildBsa(seed.entries, seed.compressedByDefault).bytes;
        if (const char* write = std::getenv("TORVEX_WRITE_BSA_SEEDS"); write && std::string(write) == "1")
            WriteBytes(path, expected);  // how the seeds were made: run once with it set
        EXPECT_EQ(ReadFile(path), expected);
    }
}

}  // namespace
