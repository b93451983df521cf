// What a merge of each top-level group leaves out, kind by kind, on small files that hold one or
// two kinds each; and the report a user reads.
#include "CheckBuilders.h"
#include "check/FileCheck.h"
#include "check/MergeLosses.h"
#include "check/StructureReader.h"
#include "cli/Commands.h"
#include "format/Headers.h"
#include "support/FormHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <sstream>

namespace {
using namespace plugin_builder;
using namespace check_builders;

// A record whose data is an odd number of bytes: what follows it is off the loaders' words.
Bytes OddRecord(std::string_view type, std::uint32_t formId) { return RecordWithId(type, formId, Bytes{7}); }

struct Expected {
    std::string group;
    LossKind kind;
    std::uint64_t count;
    std::uint32_t firstFormId;
};
struct Case {
    const char* name;
    Bytes file;
    std::vector<Expected> losses;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Bytes kHeader = Header(0);

std::vector<Case> Cases() {
    return {
        {"FlatGroupLosesNothing",
         kHeader + Group("GLOB", RecordWithId("GLOB", 0x801, Edid("One")) + RecordWithId("GLOB", 0x802, Edid("Two"))),
         {}},
        // The first cell is on a word and found; its placed objects are not in its object, and
        // the second cell lies after an odd-sized record, off the words.
        {"CellsAndTheirChildren",
         kHeader + Group("CELL",
                         InteriorBlock(
                             0, InteriorSubBlock(
                                    0, RecordWithId("CELL", 0x900, Edid("Found")) +
                                           CellChildren(0x900, TemporaryChildren(0x900, OddRecord("REFR", 0x901) +
                                                                                            OddRecord("REFR", 0x902))) +
                                           RecordWithId("CELL", 0x910, Edid("Missed"))))),
         {{"CELL", LossKind::CellChildren, 2, 0x901}, {"CELL", LossKind::NotFound, 1, 0x910}}},
        {"TopicsAndTheirInfos",
         kHeader + Group("DIAL", RecordWithId("DIAL", 0xA00, Edid("Greeting")) +
                                     NestedGroup(0xA00, TopicChildrenGroupType,
                                                 RecordWithId("INFO", 0xA01, {}) + RecordWithId("INFO", 0xA02, {}))),
         {{"DIAL", LossKind::TopicChildren, 2, 0xA01}}},
        // The first world's object holds its children; the second world lies off the words, so
        // it and its children are left out.
        {"WorldsOffTheWords",
         kHeader +
             Group("WRLD", RecordWithId("WRLD", 0xB00, Edid("First")) + WorldChildren(0xB00, OddRecord("CELL", 0xB01)) +
                               RecordWithId("WRLD", 0xB10, Edid("Second")) +
                               WorldChildren(0xB10, RecordWithId("CELL", 0xB11, {}))),
         {{"WRLD", LossKind::WorldChildren, 1, 0xB11}, {"WRLD", LossKind::NoWorldObject, 1, 0xB10}}},
        {"RecordOfAnotherTypeInABlock",
         kHeader + Group("CELL", InteriorBlock(0, InteriorSubBlock(0, RecordWithId("STAT", 0xC00, {})))),
         {{"CELL", LossKind::OtherType, 1, 0xC00}}},
        {"GroupTheBrowserDoesNotList",
         kHeader + Group("PGRD", RecordWithId("PGRD", 0xD00, {}) + RecordWithId("PGRD", 0xD01, {})) +
             Group("GLOB", RecordWithId("GLOB", 0xD10, {})),
         {{"PGRD", LossKind::GroupNotShown, 2, 0xD00}}},
    };
}

class LossesOfAFile : public testing::TestWithParam<Case> {};

TEST_P(LossesOfAFile, AreCountedByKindWithTheFirstRecord) {
    const Bytes& file = GetParam().file;
    const PluginStructure structure = ReadStructure(file);
    ASSERT_FALSE(structure.broken) << structure.broken->offset;
    const std::vector<MergeLoss> losses = FindMergeLosses(structure, file);
    ASSERT_EQ(losses.size(), GetParam().losses.size());
    for (std::size_t i = 0; i < losses.size(); ++i) {
        const Expected& expected = GetParam().losses[i];
        SCOPED_TRACE(i);
        Tag label = losses[i].groupLabel;
        EXPECT_EQ(label.Text(), expected.group);
        const auto group = std::find_if(structure.topLevelGroups.begin(), structure.topLevelGroups.end(),
                                        [&](const TopLevelGroup& g) { return g.offset == losses[i].groupOffset; });
        ASSERT_NE(group, structure.topLevelGroups.end());
        EXPECT_EQ(group->label, label);
        EXPECT_EQ(losses[i].kind, expected.kind);
        EXPECT_EQ(losses[i].count, expected.count);
        EXPECT_EQ(losses[i].first.formId, expected.firstFormId);
        // The first record's offset is where its bytes are.
        EXPECT_EQ(ReadRecordHeader(file.data() + losses[i].first.offset).formId, expected.firstFormId);
    }
}

INSTANTIATE_TEST_SUITE_P(Built, LossesOfAFile, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A real plugin whose merge loses an interior cell, a worldspace with its cells and every placed
// object in its interior cells: check warns of each, points to the game-ready merge, and fails
// with --strict.
TEST(MergeLosses, CheckReportsWhatAMergeOfARealPluginLoses) {
    std::ostringstream out;
    // Only warnings: a merge leaves records out, but the file itself is sound.
    EXPECT_EQ(RunCheck({{TestData("oblivion/OOStartingMod.esp")}}, out, out), 0);
    EXPECT_EQ(RunCheck({{TestData("oblivion/OOStartingMod.esp")}, false, true}, out, out), 1);
    const std::string report = out.str();
    for (const std::string line : {
             "warning: top-level group \"CELL\" at byte 6012: a merge of it leaves out 24 nested children of cells, "
             "the first REFR 0103DF6C at byte 6263: a game-ready merge keeps them",
             "warning: top-level group \"CELL\" at byte 6012: a merge of it leaves out 1 CELL record the word walk "
             "does not find, the first CELL 0103F3FC at byte 6577: a game-ready merge keeps them",
             "warning: top-level group \"WRLD\" at byte 9194: a merge of it leaves out 4 nested children of worlds, "
             "the first CELL 0002C12A at byte 304281: a game-ready merge keeps them",
             "warning: top-level group \"WRLD\" at byte 9194: a merge of it leaves out 1 WRLD record the word walk "
             "makes no world object of, the first WRLD 0002C10D at byte 304128: a game-ready merge keeps them",
         }) {
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    }

    std::ostringstream json;
    RunCheck({{TestData("oblivion/OOStartingMod.esp")}, true}, json, json);
    const nlohmann::json file = nlohmann::json::parse(json.str().substr(0, json.str().find('\n')));
    ASSERT_EQ(file["mergeLosses"].size(), 4u);
    EXPECT_EQ(file["mergeLosses"][0],
              nlohmann::json::parse(R"({"group":"CELL","groupOffset":6012,"kind":"cellChildren","records":24,
                                        "first":{"formId":"0103DF6C","type":"REFR","offset":6263}})"));
}

// A group the file browser does not show cannot be merged at all: no merge keeps its records.
TEST(MergeLosses, AGroupWithoutANodeIsNotSentToTheGameReadyMerge) {
    const TempFile file(kHeader + Group("PGRD", RecordWithId("PGRD", 0xD00, {})));
    std::ostringstream out;
    RunCheck({{file.Path()}}, out, out);
    EXPECT_NE(out.str().find("top-level group \"PGRD\" at byte " + std::to_string(kHeader.size()) +
                             ": the file browser shows no node for it, so no merge carries its 1 record, the first "
                             "PGRD 00000D00 at byte " +
                             std::to_string(kHeader.size() + 20) + "\n"),
              std::string::npos)
        << out.str();
}

}  // namespace
