// The merge map's file: what the writer writes, laid out and escaped as nlohmann-json lays out and
// escapes a document, given out in blocks, and read back as it was; a file of another format or
// version, or a damaged one, refused with what is wrong; keys added later read past.
#include "formids/MergeMapJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

MergeMap SmallMap() {
    MergeMap map;
    map.output = "Merged.esp";
    map.masters = {"Oblivion.esm", "X.esm"};
    map.order = MergeOrder::Game;
    map.sources.push_back({"A.esp", {"Oblivion.esm"}, {{"NPC_", 0x01000ABC, 0x02000ABC}}, {{"INFO", 0x00012345}}, {}});
    map.sources.push_back({"B.esp", {}, {}, {}, {{"CELL", 0x0000ABCD, "C.esp"}}});
    return map;
}

TEST(MergeMapJson, WritesTheAgreedLayout) {
    EXPECT_EQ(MergeMapToJson(SmallMap()), R"({
  "format": "torvex merge map",
  "version": 1,
  "output": "Merged.esp",
  "masters": [
    "Oblivion.esm",
    "X.esm"
  ],
  "order": "game",
  "sources": [
    {
      "name": "A.esp",
      "masters": [
        "Oblivion.esm"
      ],
      "changed": [
        {
          "type": "NPC_",
          "from": "01000ABC",
          "to": "02000ABC"
        }
      ],
      "unchanged": [
        {
          "type": "INFO",
          "formId": "00012345"
        }
      ],
      "dropped": []
    },
    {
      "name": "B.esp",
      "masters": [],
      "changed": [],
      "unchanged": [],
      "dropped": [
        {
          "type": "CELL",
          "formId": "0000ABCD",
          "kept": "C.esp"
        }
      ]
    }
  ]
}
)");
}

// Names as files and headers may spell them: a quote, a backslash, control characters, DEL, text
// beyond ASCII and characters that JSON writes as they are; FormIDs at both ends of their range.
MergeMap MapOfAwkwardNames() {
    MergeMap map;
    map.output = "Merged \"1\".esp";
    map.masters = {"C:\\Ob/livion.esm", "\b\f\n\r\t\x01\x1F\x7F.esm"};
    map.sources.push_back({"B\xC3\xA4se \xE2\x82\xAC\xC2\x81.esp", {"\xF0\x9F\x98\x80.esm"},
                           {{"\x1B\"X_", 0x0000000A, 0xFEDCBA98}, {"REFR", 0xFFFFFFFF, 0x00000000}},
                           {},
                           {{"A\\B_", 0x00000000, "K\te.esp"}},
                           {{"Sound/Voice/\x02.mp3", "Sound/Voice/\\.mp3", MergeMap::VoiceFileStatus::Same}}});
    return map;
}

TEST(MergeMapJson, EscapesNamesAsJsonDoes) {
    EXPECT_EQ(MergeMapToJson(MapOfAwkwardNames()),
              "{\n"
              "  \"format\": \"torvex merge map\",\n"
              "  \"version\": 1,\n"
              "  \"output\": \"Merged \\\"1\\\".esp\",\n"
              "  \"masters\": [\n"
              "    \"C:\\\\Ob/livion.esm\",\n"
              "    \"\\b\\f\\n\\r\\t\\u0001\\u001f\x7F.esm\"\n"
              "  ],\n"
              "  \"order\": \"opening\",\n"
              "  \"sources\": [\n"
              "    {\n"
              "      \"name\": \"B\xC3\xA4se \xE2\x82\xAC\xC2\x81.esp\",\n"
              "      \"masters\": [\n"
              "        \"\xF0\x9F\x98\x80.esm\"\n"
              "      ],\n"
              "      \"changed\": [\n"
              "        {\n"
              "          \"type\": \"\\u001b\\\"X_\",\n"
              "          \"from\": \"0000000A\",\n"
              "          \"to\": \"FEDCBA98\"\n"
              "        },\n"
              "        {\n"
              "          \"type\": \"REFR\",\n"
              "          \"from\": \"FFFFFFFF\",\n"
              "          \"to\": \"00000000\"\n"
              "        }\n"
              "      ],\n"
              "      \"unchanged\": [],\n"
              "      \"dropped\": [\n"
              "        {\n"
              "          \"type\": \"A\\\\B_\",\n"
              "          \"formId\": \"00000000\",\n"
              "          \"kept\": \"K\\te.esp\"\n"
              "        }\n"
              "      ],\n"
              "      \"voiceFiles\": [\n"
              "        {\n"
              "          \"from\": \"Sound/Voice/\\u0002.mp3\",\n"
              "          \"to\": \"Sound/Voice/\\\\.mp3\",\n"
              "          \"status\": \"same\"\n"
              "        }\n"
              "      ]\n"
              "    }\n"
              "  ]\n"
              "}\n");
}

// Every character of ASCII in a name, a name longer than the blocks the text goes out in, and a
// map of every kind of entry: the text is what nlohmann-json makes of the document it holds, byte
// for byte.
TEST(MergeMapJson, TheTextIsJsonsOwnLayoutOfIt) {
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
    MergeMap everyCharacter = SmallMap();
    for (int i = 0; i < 2000; ++i) everyCharacter.output += ascii;
    everyCharacter.sources[1].masters = {ascii, "\xC3\xA4\xE2\x80\xA8\xF4\x8F\xBF\xBF", ""};
    everyCharacter.sources[1].voiceFiles = {{ascii, ascii, MergeMap::VoiceFileStatus::Differs}};
    for (const MergeMap& map : {MergeMap{}, SmallMap(), MapOfAwkwardNames(), everyCharacter}) {
        const std::string text = MergeMapToJson(map);
        EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(2) + "\n", text);
    }
}

// A map of many records goes out in blocks of a small part of its text, which put together are
// the text; a block the receiver refuses ends the writing.
TEST(MergeMapJson, GivesALargeMapOutInBlocks) {
    MergeMap map = SmallMap();
    for (std::uint32_t i = 0; i < 20000; ++i) map.sources[0].changed.push_back({"REFR", 0x01000000 + i, 0x02000000 + i});
    const std::string whole = MergeMapToJson(map);
    std::vector<std::string> blocks;
    EXPECT_TRUE(WriteMergeMap(map, [&](std::string_view block) {
        blocks.emplace_back(block);
        return true;
    }));
    std::string joined;
    std::size_t largest = 0;
    for (const std::string& block : blocks) {
        joined += block;
        largest = std::max(largest, block.size());
    }
    EXPECT_EQ(joined, whole);
    EXPECT_LT(largest, whole.size() / 8);

    int calls = 0;
    EXPECT_FALSE(WriteMergeMap(map, [&](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST(MergeMapJson, ReadsBackWhatItWrote) {
    for (MergeOrder order : {MergeOrder::Game, MergeOrder::Opening, MergeOrder::LoadOrder}) {
        MergeMap map = SmallMap();
        map.order = order;
        map.output = "B\xC3\xA4se \"Merged\".esp";  // UTF-8 and a quote, as a name may hold them
        map.sources[1].changed.push_back({"\xC3\xA4\x01X_", 0xFFFFFFFF, 0x00000000});
        map.sources[0].voiceFiles = {{"Sound/Voice/A.esp/x.mp3", "Sound/Voice/M.esp/x.mp3", MergeMap::VoiceFileStatus::Copied},
                                     {"Sound/Voice/A.esp/y.lip", "Sound/Voice/M.esp/y.lip", MergeMap::VoiceFileStatus::Same},
                                     {"a", "b", MergeMap::VoiceFileStatus::Differs}};
        std::string error;
        const std::optional<MergeMap> read = ParseMergeMap(MergeMapToJson(map), error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(*read, map);
    }
    std::string error;
    const std::optional<MergeMap> empty = ParseMergeMap(MergeMapToJson(MergeMap{}), error);
    ASSERT_TRUE(empty) << error;
    EXPECT_EQ(*empty, MergeMap{});
}

TEST(MergeMapJson, ReadsPastKeysAddedLater) {
    const std::string text = R"({"format": "torvex merge map", "version": 1, "output": "M.esp", "masters": [],
        "order": "opening", "comment": {"any": [1, 2]}, "sources": [{"name": "A.esp", "masters": [],
        "changed": [{"type": "NPC_", "from": "01000001", "to": "00000801", "note": null}], "unchanged": [],
        "dropped": [], "voiceFiles": [{"from": "Sound/Voice/A.esp/x.mp3", "to": "Sound/Voice/M.esp/x.mp3",
        "status": "copied"}]}]})";
    std::string error;
    const std::optional<MergeMap> map = ParseMergeMap(text, error);
    ASSERT_TRUE(map) << error;
    ASSERT_EQ(map->sources.size(), 1u);
    EXPECT_EQ(map->sources[0].changed, (std::vector<MergeMap::Changed>{{"NPC_", 0x01000001, 0x00000801}}));
    EXPECT_EQ(map->order, MergeOrder::Opening);
    EXPECT_EQ(map->sources[0].voiceFiles, (std::vector<MergeMap::VoiceFile>{{"Sound/Voice/A.esp/x.mp3",
                                                                           "Sound/Voice/M.esp/x.mp3",
                                                                           MergeMap::VoiceFileStatus::Copied}}));
}

TEST(MergeMapJson, VoiceFilesFollowTheSourcesOtherKeysWhenThereAreAny) {
    MergeMap map = SmallMap();
    map.sources[0].voiceFiles = {{"Sound/Voice/A.esp/r/M/q_t_00000801_1.mp3", "Sound/Voice/Merged.esp/r/M/q_t_00000901_1.mp3",
                                  MergeMap::VoiceFileStatus::Differs}};
    const std::string text = MergeMapToJson(map);
    EXPECT_NE(text.find(R"(      "dropped": [],
      "voiceFiles": [
        {
          "from": "Sound/Voice/A.esp/r/M/q_t_00000801_1.mp3",
          "to": "Sound/Voice/Merged.esp/r/M/q_t_00000901_1.mp3",
          "status": "differs"
        }
      ]
    },)"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("voiceFiles", text.find("B.esp")), std::string::npos);  // none for B.esp
}

struct Refusal {
    const char* name;
    const char* text;
    const char* error;
};
const Refusal Refusals[] = {
    {"NotJson", "{\"format\": ", "not a merge map: the text is not JSON"},
    {"NotAnObject", "[1]", "not a merge map: the JSON is not an object"},
    {"NoFormat", R"({"version": 1})", "\"format\" is missing"},
    {"OtherFormat", R"({"format": "other map", "version": 1})",
     "not a merge map: its \"format\" is \"other map\", not \"torvex merge map\""},
    {"LaterVersion", R"({"format": "torvex merge map", "version": 2})",
     "a merge map of version 2, which this program does not read (it reads version 1)"},
    {"VersionAsText", R"({"format": "torvex merge map", "version": "1"})", "\"version\" is not a whole number"},
    {"UnknownOrder",
     R"({"format": "torvex merge map", "version": 1, "output": "M.esp", "masters": [], "order": "random"})",
     "\"order\" is \"random\", not \"game\", \"opening\" or \"load-order\""},
    {"MasterNotText",
     R"({"format": "torvex merge map", "version": 1, "output": "M.esp", "masters": ["A.esm", 3], "order": "game"})",
     "\"masters\"[1] is not a string"},
    {"NoSources", R"({"format": "torvex merge map", "version": 1, "output": "M.esp", "masters": [], "order": "game"})",
     "\"sources\" is missing"},
    {"SourceNotObject",
     R"({"format": "torvex merge map", "version": 1, "output": "M.esp", "masters": [], "order": "game",
         "sources": [7]})",
     "sources[0]: is not an object"},
    {"ShortFormId",
     R"({"format": "torvex merge map", "version": 1, "output": "M.esp", "masters": [], "order": "game",
         "sources": [{"name": "A.esp", "masters": [], "changed": [{"type": "NPC_", "from": "1000ABC", "to": "02000ABC"}],
         "unchanged": [], "dropped": []}]})",
     "sources[0].changed[0]: \"from\" is not a FormID of 8 hexadecimal digits"},
    {"FormIdNotHex",
     R"({"format": "torvex merge map", "version": 1, "output": "M.esp", "masters": [], "order": "game",
         "sources": [{"name": "A.esp", "masters": [], "changed": [], "unchanged": [{"type": "NPC_", "formId": "0100GABC"}],
         "dropped": []}]})",
     "sources[0].unchanged[0]: \"formId\" is not a FormID of 8 hexadecimal digits"},
    {"DroppedWithoutKept",
     R"({"format": "torvex merge map", "version": 1, "output": "M.esp", "masters": [], "order": "game",
         "sources": [{"name": "A.esp", "masters": [], "changed": [], "unchanged": [],
         "dropped": [{"type": "CELL", "formId": "0000ABCD"}]}]})",
     "sources[0].dropped[0]: \"kept\" is missing"},
    {"UnknownVoiceFileStatus",
     R"({"format": "torvex merge map", "version": 1, "output": "M.esp", "masters": [], "order": "game",
         "sources": [{"name": "A.esp", "masters": [], "changed": [], "unchanged": [], "dropped": [],
         "voiceFiles": [{"from": "a", "to": "b", "status": "moved"}]}]})",
     "sources[0].voiceFiles[0]: \"status\" is \"moved\", not \"copied\", \"same\" or \"differs\""},
    {"VoiceFileWithoutTo",
     R"({"format": "torvex merge map", "version": 1, "output": "M.esp", "masters": [], "order": "game",
         "sources": [{"name": "A.esp", "masters": [], "changed": [], "unchanged": [], "dropped": [],
         "voiceFiles": [{"from": "a", "status": "same"}]}]})",
     "sources[0].voiceFiles[0]: \"to\" is missing"},
};
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class MergeMapRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(MergeMapRefusal, SaysWhatIsWrong) {
    std::string error;
    EXPECT_FALSE(ParseMergeMap(GetParam().text, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Files, MergeMapRefusal, testing::ValuesIn(Refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MergeMapJson, TheMapLiesBesideTheMergedFile) {
    EXPECT_EQ(MergeMapPathFor("/data/Merged.esp"), "/data/Merged.esp.merge.json");
}

}  // namespace
