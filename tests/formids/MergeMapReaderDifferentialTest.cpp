// The merge map's reader against the document reader it replaced, on texts made from maps by
// cutting them short, by deleting, replacing and inserting bytes, and by renaming one key as
// another (which repeats one key and leaves another out): both read the same map, or name the same
// fault.
#include "MergeMapDocumentReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const MergeMap MapOfEveryEntry{
    "Merged.esp",
    {"Oblivion.esm", "X.esm"},
    MergeOrder::LoadOrder,
    {{"A.esp",
      {"Oblivion.esm"},
      {{"NPC_", 0x01000ABC, 0x02000ABC}, {"REFR", 0x01000001, 0x02000002}},
      {{"INFO", 0x00012345}},
      {{"CELL", 0x0000ABCD, "B.esp"}},
      {{"Sound/Voice/A.esp/x.mp3", "Sound/Voice/Merged.esp/x.mp3", MergeMap::VoiceFileStatus::Same}}},
     {"B.esp", {}, {}, {{"WRLD", 0x0000003C}}, {}}},
};

// Texts a map is read from: its own, and one of keys it does not know, numbers and nesting.
std::vector<std::string> Seeds() {
    return {MergeMapToJson(MapOfEveryEntry),
            R"({"format": "torvex merge map", "version": 1, "note": [1, -2, 3.5, true, null, {"a": [[]]}],
               "output": "M.esp", "masters": [], "order": "game", "sources": [{"name": "A.esp", "masters": ["Z.esm"],
               "changed": [{"type": "NPC_", "from": "01000001", "to": "0200000f", "x": {}}], "unchanged": [],
               "dropped": [], "voiceFiles": [{"from": "a", "to": "b", "status": "differs"}]}]})"};
}

void ExpectReadAlike(const std::string& text) {
    std::string streamed, document;
    const std::optional<MergeMap> read = ParseMergeMap(text, streamed);
    const std::optional<MergeMap> expected = ReadMergeMapDocument(text, document);
    ASSERT_EQ(streamed, document) << text;
    ASSERT_EQ(read, expected) << text;
}

TEST(MergeMapReader, ReadsTheSeedsAsTheDocumentReaderDoes) {
    for (const std::string& seed : Seeds()) {
        std::string error;
        ASSERT_TRUE(ParseMergeMap(seed, error)) << error;
        ExpectReadAlike(seed);
    }
}

TEST(MergeMapReader, ReadsDamagedTextsAsTheDocumentReaderDoes) {
    const std::string bytes = "\"{}[],:0-x \\\xC3";
    for (const std::string& seed : Seeds()) {
        for (std::size_t at = 0; at < seed.size(); ++at) {
            ExpectReadAlike(seed.substr(0, at));
            ExpectReadAlike(seed.substr(0, at) + seed.substr(at + 1));
            for (const char byte : bytes) {
                std::string replaced = seed;
                replaced[at] = byte;
                ExpectReadAlike(replaced);
                ExpectReadAlike(seed.substr(0, at) + byte + seed.substr(at));
            }
        }
    }
}

TEST(MergeMapReader, ReadsRenamedKeysAsTheDocumentReaderDoes) {
    for (const std::string& seed : Seeds()) {
        // Where each key's name lies: a quoted string followed by a colon.
        std::vector<std::pair<std::size_t, std::size_t>> keys;
        for (std::size_t end = seed.find("\":"); end != std::string::npos; end = seed.find("\":", end + 1))
            keys.emplace_back(seed.rfind('"', end - 1) + 1, end);
        ASSERT_GT(keys.size(), 20u);
        for (const auto& [at, end] : keys) {
            for (const auto& [from, to] : keys) {
                std::string renamed = seed;
                renamed.replace(at, end - at, seed.substr(from, to - from));
                ExpectReadAlike(renamed);
            }
        }
    }
}

}  // namespace
