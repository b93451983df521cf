// The game-ready merge in the game's load order, with one identity for every object: which of two
// overrides is kept and which of two colliding objects keeps its ID, by master flag, modification
// time, a plugins list or the opening order; objects told apart by the file that defines them;
// the references the merge cannot keep, reported.
#include "GameReadyFixture.h"

#include "format/Headers.h"
#include "format/Tag.h"

#include <gtest/gtest.h>

namespace {

using namespace plugin_builder;
using namespace game_ready_fixture;

Bytes Body(const Merged& merged) {
    const std::size_t headerSize = RecordHeaderSize + ReadRecordHeader(merged.bytes.data()).dataSize;
    return Bytes(merged.bytes.begin() + static_cast<std::ptrdiff_t>(headerSize), merged.bytes.end());
}

GameReadySource Timed(const std::string& name, const Bytes& bytes, std::optional<std::int64_t> modified) {
    return {name, bytes, {}, modified};
}

GameReadyRequest AllGlobals(std::vector<GameReadySource> sources) {
    GameReadyRequest request;
    request.groups.push_back({Tag("GLOB"), {}});
    for (std::size_t s = 0; s < sources.size(); ++s) request.groups[0].sources.push_back(s);
    request.sources = std::move(sources);
    return request;
}

const Bytes kObl = HeaderRecord(Masters({"Oblivion.esm"}));

TEST(GameReadyOrder, APatchOpenedBeforeItsMasterStillWinsItsOverrides) {
    const Bytes master = kObl + Group("GLOB", Rec("GLOB", 0x01000900, Edid("XGlobal") + Subrecord("DATA", U32(10))));
    const Bytes patched = Rec("GLOB", 0x01000900, Edid("XGlobal") + Subrecord("DATA", U32(99)));
    const Bytes patch = HeaderRecord(Masters({"Oblivion.esm", "X.esp"})) + Group("GLOB", patched);
    const Merged merged =
        MergeRequest(AllGlobals({Timed("X - Patch.esp", patch, 1), Timed("X.esp", master, 9)}));
    ASSERT_TRUE(merged.file) << merged.Why();
    EXPECT_EQ(Body(merged), Group("GLOB", patched));
    const GameReadyReport& report = merged.file->report;
    EXPECT_EQ(report.order, MergeOrder::Game);
    EXPECT_TRUE(report.reordered);
    ASSERT_EQ(report.sources.size(), 2u);
    EXPECT_EQ(report.sources[0].name, "X.esp");
    EXPECT_EQ(report.sources[1].name, "X - Patch.esp");
    EXPECT_EQ(report.sources[1].masters, (std::vector<std::string>{"Oblivion.esm", "X.esp"}));
    ASSERT_EQ(report.overridden.size(), 1u);
    EXPECT_EQ(report.overridden[0].kept, "X - Patch.esp");
    EXPECT_EQ(report.overridden[0].dropped, "X.esp");
}

struct OrderRuleCase {
    const char* name;
    std::optional<std::int64_t> aTime, bTime;
    SourceOrder order;
    std::optional<std::vector<std::string>> list;
    bool aKeepsItsId;
    MergeOrder used;
};
void PrintTo(const OrderRuleCase& c, std::ostream* out) { *out << c.name; }

class GameReadyOrderRule : public testing::TestWithParam<OrderRuleCase> {};

// Two plugins that both define 0900: the earlier keeps it. The game's order does not depend on the
// order in which the files were opened: both give the same bytes.
TEST_P(GameReadyOrderRule, DecidesWhichCollidingObjectKeepsItsId) {
    const OrderRuleCase& c = GetParam();
    const Bytes a = kObl + Group("GLOB", Rec("GLOB", 0x01000900, Edid("AGlobal")));
    const Bytes b = kObl + Group("GLOB", Rec("GLOB", 0x01000900, Edid("BGlobal")));
    std::vector<Merged> runs;
    for (bool aFirst : {true, false}) {
        if (!aFirst && c.order == SourceOrder::Opening) continue;
        std::vector<GameReadySource> sources{Timed("A.esp", a, c.aTime), Timed("B.esp", b, c.bTime)};
        if (!aFirst) std::swap(sources[0], sources[1]);
        GameReadyRequest request = AllGlobals(sources);
        request.order = c.order;
        request.loadOrderList = c.list;
        request.loadOrderListName = "loadorder.txt";
        runs.push_back(MergeRequest(std::move(request)));
        ASSERT_TRUE(runs.back().file) << runs.back().Why();
    }
    const GameReadyReport& report = runs[0].file->report;
    EXPECT_EQ(report.order, c.used);
    ASSERT_EQ(report.renumbered.size(), 1u);
    EXPECT_EQ(report.renumbered[0].source, c.aKeepsItsId ? "B.esp" : "A.esp");
    if (runs.size() == 2) {
        EXPECT_EQ(runs[0].bytes, runs[1].bytes);
    }
}

// clang-format off
const OrderRuleCase kOrderRules[] = {
    {"OlderFileFirst", 20, 10, SourceOrder::Game, std::nullopt, false, MergeOrder::Game},
    {"OlderFileFirstTheOtherWay", 10, 20, SourceOrder::Game, std::nullopt, true, MergeOrder::Game},
    {"AListInPlaceOfTheTimes", 10, 20, SourceOrder::Game, std::vector<std::string>{"b.ESP", "A.esp"}, false, MergeOrder::LoadOrder},
    {"TheOpeningOrderAskedFor", 20, 10, SourceOrder::Opening, std::nullopt, true, MergeOrder::Opening},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, GameReadyOrderRule, testing::ValuesIn(kOrderRules),
                         [](const auto& info) { return std::string(info.param.name); });

// B overrides an object of A that A no longer defines, and C defines an object of the same ID:
// two objects, both kept, the later one renumbered; nothing is dropped as overridden.
TEST(GameReadyIdentity, AStaleOverrideAndAnotherSourcesObjectOfTheSameIdStayTwoObjects) {
    const Bytes a = kObl + Group("GLOB", Rec("GLOB", 0x01000A00, Edid("AOwn")));
    const Bytes stale = Rec("GLOB", 0x01000900, Edid("BOverride"));
    const Bytes b = HeaderRecord(Masters({"Oblivion.esm", "A.esp"})) + Group("GLOB", stale);
    const Bytes c = kObl + Group("GLOB", Rec("GLOB", 0x01000900, Edid("COwn")));
    const Merged merged = MergeSources({{"A.esp", a}, {"B.esp", b}, {"C.esp", c}}, {{"GLOB", {0, 1, 2}}});
    ASSERT_TRUE(merged.file) << merged.Why();
    EXPECT_EQ(Body(merged), Group("GLOB", Rec("GLOB", 0x01000A00, Edid("AOwn")) + stale +
                                              Rec("GLOB", 0x01000A01, Edid("COwn"))));
    EXPECT_TRUE(merged.file->report.overridden.empty());
}

// A file on disk named "Bäse.esp" is the master "B\xE4se.esp" its dependent names in the game's
// code page, in another case.
TEST(GameReadyIdentity, ASourceIsTheMasterItsDependentNamesInTheGamesCodePage) {
    const Bytes base = kObl + Group("GLOB", Rec("GLOB", 0x01000900, Edid("Base")));
    const Bytes dependent = HeaderRecord(Masters({"Oblivion.esm", "b\xC4SE.esp"})) +
                            Group("GLOB", Rec("GLOB", 0x02000901, Edid("Dependent") + Frid(0x01000900)));
    GameReadyRequest request = AllGlobals({{"B\xC3\xA4se.esp", base, "B\xE4se.esp", std::nullopt},
                                           {"Dependent.esp", dependent, {}, std::nullopt}});
    const Merged merged = MergeRequest(std::move(request));
    ASSERT_TRUE(merged.file) << merged.Why();
    EXPECT_EQ(merged.file->report.masters, (std::vector<std::string>{"Oblivion.esm"}));
    EXPECT_EQ(Body(merged), Group("GLOB", Rec("GLOB", 0x01000900, Edid("Base")) +
                                              Rec("GLOB", 0x01000901, Edid("Dependent") + Frid(0x01000900))));
}

// Two files without masters, each holding a record 000001FF: two objects. The engine's player
// (00000014, no record of the file) is Oblivion.esm's, which the merged file then names.
TEST(GameReadyIdentity, RecordsBelowThePluginRangeAreTheirFilesOwnAndEngineObjectsNameOblivion) {
    const Bytes first = HeaderRecord() + Group("GLOB", Rec("GLOB", 0x000001FF, Edid("First")));
    const Bytes second = HeaderRecord() + Group("GLOB", Rec("GLOB", 0x000001FF, Edid("Second"))) +
                         Group("QUST", Rec("QUST", 0x00000900, Frid(0x000001FF) + Frid(0x00000014)));
    const Merged merged =
        MergeSources({{"First.esm", first}, {"Second.esm", second}}, {{"GLOB", {0, 1}}, {"QUST", {1}}});
    ASSERT_TRUE(merged.file) << merged.Why();
    EXPECT_EQ(merged.file->report.masters, (std::vector<std::string>{"Oblivion.esm"}));
    EXPECT_EQ(Body(merged),
              Group("GLOB", Rec("GLOB", 0x010001FF, Edid("First")) + Rec("GLOB", 0x01000901, Edid("Second"))) +
                  Group("QUST", Rec("QUST", 0x01000900, Frid(0x01000901) + Frid(0x00000014))));
}

TEST(GameReadyIdentity, TheNextObjectIdStaysWithinItsBits) {
    const Merged merged =
        MergeSources({{"A.esp", kObl + Group("GLOB", Rec("GLOB", 0x01FFFFFF, Edid("Last")))}}, {{"GLOB", {0}}});
    ASSERT_TRUE(merged.file) << merged.Why();
    EXPECT_EQ(U32At(merged.bytes, RecordHeaderSize + 6 + 8), 0x800u);  // HEDR's next object ID
}

// A partial merge, a reference to an own object no record is, and a mod index past the master
// list: each counted by the referring record's type, with the first one.
TEST(GameReadyReferences, WhatTheMergeCannotKeepIsCountedWithTheFirstOne) {
    const Bytes a =
        kObl +
        Group("GLOB", Rec("GLOB", 0x01000900,
                          Frid(0x01000901) + Frid(0x00001234) + Frid(0x01000950) + Frid(0x05000902)) +
                          Rec("GLOB", 0x01000902)) +
        Group("QUST", Rec("QUST", 0x01000901) + Rec("QUST", 0x00001234));
    const Merged merged = MergeSources({{"A.esp", a}}, {{"GLOB", {0}}});
    ASSERT_TRUE(merged.file) << merged.Why();
    const GameReadyReport& report = merged.file->report;
    using R = GameReadyReport::References;
    const auto same = [](const std::vector<R>& got, const R& expected) {
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].recordType, expected.recordType);
        EXPECT_EQ(got[0].count, expected.count);
        EXPECT_EQ(got[0].source, expected.source);
        EXPECT_EQ(got[0].record, expected.record);
        EXPECT_EQ(got[0].reference, expected.reference);
    };
    same(report.brokenByPartialMerge, {Tag("GLOB"), 2, "A.esp", 0x01000900, 0x01000901});
    same(report.unresolved, {Tag("GLOB"), 1, "A.esp", 0x01000900, 0x01000950});
    same(report.pastMasters, {Tag("GLOB"), 1, "A.esp", 0x01000900, 0x05000902});
    // The FormID past the list names the source's own record, as the game reads it.
    EXPECT_EQ(Body(merged), Group("GLOB", Rec("GLOB", 0x01000900,
                                              Frid(0x01000901) + Frid(0x00001234) + Frid(0x01000950) +
                                                  Frid(0x01000902)) +
                                              Rec("GLOB", 0x01000902)));
}


// An override that a partial merge leaves out, while an earlier source's record of the object is
// written: a reference to the object now finds the earlier record and is counted; where the
// record written is the later one, nothing changes for the game and nothing is counted.
struct LeftOverrideCase {
    const char* name;
    std::vector<DroppedGroup> groups;
    std::uint32_t counted;  // QUST records whose reference is counted
};

class GameReadyLeftOverride : public ::testing::TestWithParam<LeftOverrideCase> {};

TEST_P(GameReadyLeftOverride, CountsAReferenceThatFindsAnEarlierRecord) {
    const Bytes master = HeaderRecord() + Group("GLOB", Rec("GLOB", 0x00000900, Edid("Master")));
    const Bytes dependent = HeaderRecord(Masters({"M.esm"})) +
                            Group("GLOB", Rec("GLOB", 0x00000900, Edid("Override"))) +
                            Group("QUST", Rec("QUST", 0x01000901, Frid(0x00000900)));
    const Merged merged = MergeSources({{"M.esm", master}, {"D.esp", dependent}}, GetParam().groups);
    ASSERT_TRUE(merged.file) << merged.Why();
    const std::vector<GameReadyReport::References>& broken = merged.file->report.brokenByPartialMerge;
    if (GetParam().counted == 0) {
        EXPECT_TRUE(broken.empty());
        return;
    }
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].recordType, Tag("QUST"));
    EXPECT_EQ(broken[0].count, GetParam().counted);
    EXPECT_EQ(broken[0].source, "D.esp");
    EXPECT_EQ(broken[0].record, 0x00000901u);
    EXPECT_EQ(broken[0].reference, 0x00000900u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameReadyLeftOverride,
    ::testing::Values(LeftOverrideCase{"OverrideLeftOut", {{"GLOB", {0}}, {"QUST", {1}}}, 1},
                      LeftOverrideCase{"OverrideMerged", {{"GLOB", {0, 1}}, {"QUST", {1}}}, 0},
                      LeftOverrideCase{"MastersRecordLeftOut", {{"GLOB", {1}}, {"QUST", {1}}}, 0}),
    [](const ::testing::TestParamInfo<LeftOverrideCase>& info) { return std::string(info.param.name); });

}  // namespace
