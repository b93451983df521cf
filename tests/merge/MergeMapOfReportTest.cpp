// The merge map of a game-ready merge's report: each carried record under its source, as changed
// or unchanged, in the report's order however the sources' records interleave there; each dropped
// override under the source that dropped it, with the source whose record is finally held. The
// map's file is written from the report as the map made whole would be written.
#include "merge/MergeMapOfReport.h"

#include "formids/MergeMapJson.h"

#include <gtest/gtest.h>

namespace {

// Three sources whose records interleave in the merged file; 00000ABC overridden by all three.
GameReadyReport InterleavedReport() {
    GameReadyReport report;
    report.order = MergeOrder::LoadOrder;
    report.masters = {"Oblivion.esm", "Merged\xE9.esm"};
    report.sources = {{"A.esp", {"Oblivion.esm"}}, {"B.esp", {}}, {"C.esp", {"Oblivion.esm"}}};
    const char ingredient[4] = {'I', 'N', 'G', '\xE9'};  // a type of a Windows-1252 letter
    report.carried = {
        {1, Tag("NPC_"), 0x00000800, 0x01000800},                                                    //
        {0, Tag("NPC_"), 0x01000801, 0x01000801},                                                    //
        {1, Tag("CELL"), 0x00000900, 0x00000900},                                                    //
        {0, Tag::Of(ingredient), 0x01000802, 0x01000803}, {2, Tag("CELL"), 0x00000ABC, 0x00000ABC},  //
        {1, Tag("NPC_"), 0x00000801, 0x01000804},                                                    //
        {0, Tag("CELL"), 0x00000A00, 0x00000A00},                                                    //
    };
    report.overridden = {
        {Tag("CELL"), 0x00000ABC, "B.esp", "A.esp", 0, 0x00000ABC},
        {Tag("DIAL"), 0x00000DDD, "C.esp", "B.esp", 1, 0x00000DDD},
        {Tag("CELL"), 0x00000ABC, "C.esp", "B.esp", 1, 0x00000ABC},
    };
    return report;
}

MergeMap ExpectedMap() {
    MergeMap map;
    map.output = "Out.esm";
    map.masters = {"Oblivion.esm", "Merged\u00E9.esm"};
    map.order = MergeOrder::LoadOrder;
    map.sources = {
        {"A.esp",
         {"Oblivion.esm"},
         {{"ING\u00E9", 0x01000802, 0x01000803}},
         {{"NPC_", 0x01000801}, {"CELL", 0x00000A00}},
         {{"CELL", 0x00000ABC, "C.esp"}}},
        {"B.esp",
         {},
         {{"NPC_", 0x00000800, 0x01000800}, {"NPC_", 0x00000801, 0x01000804}},
         {{"CELL", 0x00000900}},
         {{"DIAL", 0x00000DDD, "C.esp"}, {"CELL", 0x00000ABC, "C.esp"}}},
        {"C.esp", {"Oblivion.esm"}, {}, {{"CELL", 0x00000ABC}}, {}},
    };
    return map;
}

TEST(MergeMapOfReport, ListsEachSourcesRecordsInTheReportsOrder) {
    EXPECT_EQ(MergeMapOf(InterleavedReport(), "Out.esm"), ExpectedMap());
}

TEST(MergeMapOfReport, WritesTheFileThatTheMapMadeWholeWrites) {
    const GameReadyReport report = InterleavedReport();
    std::string streamed;
    ASSERT_TRUE(WriteMergeMapOf(report, "Out.esm", [&](std::string_view block) {
        streamed += block;
        return true;
    }));
    EXPECT_EQ(streamed, MergeMapToJson(ExpectedMap()));

    GameReadyReport empty;
    empty.sources = {{"A.esp", {}}};
    std::string emptyText;
    ASSERT_TRUE(WriteMergeMapOf(empty, "Out.esm", [&](std::string_view block) {
        emptyText += block;
        return true;
    }));
    EXPECT_EQ(emptyText, MergeMapToJson(MergeMapOf(empty, "Out.esm")));
    EXPECT_NE(emptyText.find("\"changed\": []"), std::string::npos) << emptyText;
}

TEST(MergeMapOfReport, StopsWhenABlockIsRefused) {
    EXPECT_FALSE(WriteMergeMapOf(InterleavedReport(), "Out.esm", [](std::string_view) { return false; }));
}

}  // namespace
