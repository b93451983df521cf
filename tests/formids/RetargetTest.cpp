// Retargeting a plugin that depends on merged sources onto the merged file: its new masters, every
// FormID (record headers, fields, compressed data, group labels) followed through the merge map,
// records with nothing to change kept as read, dangling references reported; and the proof that
// matters to a player: merging the retargeted plugin with the merged file gives the same objects
// as merging the original plugin with the original sources.
#include "GameReadyFixture.h"

#include "format/Compression.h"
#include "format/FormId.h"
#include "format/Headers.h"
#include "format/RecordSchema.h"
#include "format/Subrecords.h"
#include "format/Tag.h"
#include "formids/Retarget.h"
#include "formids/RetargetMapping.h"
#include "formids/SourceStructure.h"
#include "support/ErrorPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace plugin_builder;
using namespace game_ready_fixture;

std::string Hex(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

Bytes Joined(const std::vector<ByteSpan>& blocks) {
    Bytes bytes;
    for (ByteSpan block : blocks) bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

Bytes PluginHeader(std::uint32_t count, std::initializer_list<std::string_view> masters) {
    return Record("TES4", plugin_builder::Subrecord("HEDR", U32(0x3F800000) + U32(count) + U32(0x803)) +
                              plugin_builder::Subrecord("CNAM", Text("Dee")) +
                              plugin_builder::Subrecord("SNAM", Text("A patch")) + Masters(masters));
}

// Two sources: B's GLOB 900 meets A's and is renumbered; A has an interior cell with a child.
const Source kA{
    "A.esp",
    plugin_builder::HeaderRecord(Masters({"Oblivion.esm"})) + Group("GLOB", Rec("GLOB", 0x01000900, Edid("A900"))) +
        Group("NPC_", Rec("NPC_", 0x01000901, Edid("ANpc") + Frid(0x00001234) + Frid(0x01000900))) +
        Group("CELL", InteriorBlock(0, InteriorSubBlock(
                                           0, Rec("CELL", 0x01000A00, Edid("ACell")) +
                                                  CellChildren(0x01000A00, TemporaryChildren(
                                                                               0x01000A00, Rec("REFR", 0x01000A01,
                                                                                               Frid(0x01000900)))))))};
const Source kB{"B.esp",
                plugin_builder::HeaderRecord(Masters({"Oblivion.esm", "X.esm"})) +
                    Group("GLOB", Rec("GLOB", 0x02000900, Edid("B900"))) +
                    Group("NPC_", Rec("NPC_", 0x02000950, Edid("BNpc") + Frid(0x02000900) + Frid(0x01000007)))};
const std::vector<DroppedGroup> kSourceGroups{{"GLOB", {0, 1}}, {"NPC_", {0, 1}}, {"CELL", {0}}};

// The map of the merge of A and B, as the merged file holds their records: its masters are
// Oblivion.esm and X.esm, its own index 02; B's GLOB 900 became 02000A02.
MergeMap MapOfAB() {
    MergeMap map;
    map.output = "Merged.esp";
    map.masters = {"Oblivion.esm", "X.esm"};
    map.sources.push_back({"A.esp",
                           {"Oblivion.esm"},
                           {{"GLOB", 0x01000900, 0x02000900},
                            {"NPC_", 0x01000901, 0x02000901},
                            {"CELL", 0x01000A00, 0x02000A00},
                            {"REFR", 0x01000A01, 0x02000A01}},
                           {},
                           {}});
    map.sources.push_back(
        {"B.esp", {"Oblivion.esm", "X.esm"}, {{"GLOB", 0x02000900, 0x02000A02}}, {{"NPC_", 0x02000950}}, {}});
    return map;
}

// The plugin of both sources (its masters: Oblivion 00, Y 01, A 02, B 03; its own index 04):
// overrides of A's and B's objects, B's renumbered one among them, a compressed record, a cell of A
// with a child group of its own.
const Bytes kGlobOfA = Rec("GLOB", 0x02000900, Edid("A900") + Frid(0x03000900));
const Bytes kGlobOfB = Rec("GLOB", 0x03000900, Edid("B900") + Frid(0x02000901));
const Bytes kGlobOfOblivion = Rec("GLOB", 0x00001234, Edid("ObGlobal") + Frid(0x01000005));
const Bytes kOwnNpc = Rec("NPC_", 0x04000800, Edid("PNpc") + Frid(0x03000950) + Frid(0x01000005) + Frid(0x00001234));
const Bytes kPatchBytes =
    PluginHeader(15, {"Oblivion.esm", "Y.esm", "A.esp", "B.esp"}) +
    Group("GLOB", kGlobOfA + kGlobOfB + kGlobOfOblivion) +
    Group("NPC_", kOwnNpc + CompressedRec("NPC_", 0x04000801, Edid("PZip") + Frid(0x03000900), 9)) +
    Group("CELL",
          InteriorBlock(
              0, InteriorSubBlock(
                     0, Rec("CELL", 0x02000A00, Edid("ACell")) +
                            CellChildren(0x02000A00, TemporaryChildren(
                                                         0x02000A00, Rec("REFR", 0x04000802, Frid(0x03000900)) +
                                                                         Rec("REFR", 0x02000A01, Frid(0x02000900)))))));
const std::vector<DroppedGroup> kPatchGroups{{"GLOB", {0, 1}}, {"NPC_", {0, 1}}, {"CELL", {0, 1}}};

Expected<RetargetedFile, MergeFailure> Retargeted(const Bytes& plugin, const MergeMap& map) {
    return RetargetPlugin(plugin, map, FridLocator);
}

TEST(Retarget, RewritesTheMastersAndEveryFormIdIntoTheMergedSourcesAndKeepsTheRestAsRead) {
    const Expected<RetargetedFile, MergeFailure> file = Retargeted(kPatchBytes, MapOfAB());
    ASSERT_TRUE(file) << WhyNot(file);

    // New masters: Oblivion 00, Y 01, X 02 (the merged file's master that the patch lacked, before
    // it), Merged 03; own index 04.
    const Bytes expected =
        PluginHeader(15, {"Oblivion.esm", "Y.esm", "X.esm", "Merged.esp"}) +
        Group("GLOB", Rec("GLOB", 0x03000900, Edid("A900") + Frid(0x03000A02)) +
                          Rec("GLOB", 0x03000A02, Edid("B900") + Frid(0x03000901)) + kGlobOfOblivion) +
        Group("NPC_", kOwnNpc + CompressedRecord("NPC_", 0x04000801, Edid("PZip") + Frid(0x03000A02))) +
        Group("CELL", InteriorBlock(
                          0, InteriorSubBlock(
                                 0, Rec("CELL", 0x03000A00, Edid("ACell")) +
                                        CellChildren(0x03000A00,
                                                     TemporaryChildren(
                                                         0x03000A00, Rec("REFR", 0x04000802, Frid(0x03000A02)) +
                                                                         Rec("REFR", 0x03000A01, Frid(0x03000900)))))));
    EXPECT_EQ(Joined(file->blocks), expected);

    const RetargetReport& report = file->report;
    EXPECT_EQ(report.masters, (std::vector<std::string>{"Oblivion.esm", "Y.esm", "X.esm", "Merged.esp"}));
    EXPECT_EQ(report.sourcesNamed, (std::vector<std::string>{"A.esp", "B.esp"}));
    EXPECT_EQ(report.recordsRetargeted, 6u);
    EXPECT_EQ(report.recordsUnchanged, 2u);
    EXPECT_EQ(report.groupLabelsRetargeted, 2u);
    ASSERT_EQ(report.renumbered.size(), 1u);
    EXPECT_EQ(report.renumbered[0].source, "B.esp");
    EXPECT_EQ(report.renumbered[0].from, 0x03000900u);
    EXPECT_EQ(report.renumbered[0].to, 0x03000A02u);
    EXPECT_EQ(report.renumbered[0].references, 4u);  // a header, two fields, one in compressed data
    EXPECT_TRUE(report.dangling.empty());

    // Records with nothing to change are the bytes that were read, not copies.
    const auto findBlock = [&](const Bytes& record) {
        for (ByteSpan block : file->blocks) {
            if (Bytes(block.begin(), block.end()) == record) return block.data();
        }
        return static_cast<const std::uint8_t*>(nullptr);
    };
    const auto readAt = [&](const Bytes& record) {
        return kPatchBytes.data() + (std::search(kPatchBytes.begin(), kPatchBytes.end(), record.begin(), record.end()) -
                                     kPatchBytes.begin());
    };
    EXPECT_EQ(findBlock(kGlobOfOblivion), readAt(kGlobOfOblivion));
    EXPECT_EQ(findBlock(kOwnNpc), readAt(kOwnNpc));
}

// Every FormID a file holds, as the file it points into and the object there, so that two files
// that name their masters in different orders can be compared object by object.
std::string Resolved(std::uint32_t formId, const ::HeaderRecord& header) {
    if (formId == 0) return "none";
    const std::uint32_t index = ModIndex(formId);
    const std::string object = Hex(ObjectId(formId)).substr(2);
    if (index < header.masters.size()) return std::string(header.masters[index].name) + ":" + object;
    return index == header.masters.size() ? "own:" + object : "beyond:" + Hex(formId);
}

void ListItems(std::span<const SourceItem> items, const ::HeaderRecord& header, std::vector<std::string>& lines) {
    for (const SourceItem& item : items) {
        if (IsGroup(item)) {
            const std::int32_t type = GroupTypeOf(item);
            const std::uint32_t label = GroupLabelOf(item);
            lines.push_back("group " + std::to_string(type) + " " +
                            (GroupLabelHoldsFormId(type) ? Resolved(label, header) : Hex(label)));
            ListItems(item.Children(), header, lines);
            lines.push_back("end");
            continue;
        }
        const std::uint32_t flags = ReadRecordHeader(item.Bytes().data()).flags;
        const ByteSpan stored = item.Bytes().subspan(RecordHeaderSize);
        const std::vector<std::uint8_t> data = (flags & kCompressed) != 0
                                                   ? InflateRecordData(stored).value_or(std::vector<std::uint8_t>{})
                                                   : std::vector<std::uint8_t>(stored.begin(), stored.end());
        std::string line = "record " + std::to_string(RecordTypeOf(item).Value()) + " " +
                           Resolved(RecordFormIdOf(item), header) + " flags " + Hex(flags);
        ForEachSubrecord(data, [&](const ::Subrecord& subrecord) {
            const ByteSpan field = subrecord.data;
            line += " " + std::to_string(subrecord.tag.Value()) + "=";
            if (subrecord.tag == Tag("FRID")) {
                line += Resolved(U32At(field, 0), header);
            } else {
                for (std::uint8_t byte : field) line += Hex(byte).substr(6);
            }
        });
        lines.push_back(line);
    }
}

std::vector<std::string> Objects(const Bytes& file) {
    const Expected<SourceStructure, MergeProblem> structure = ReadSourceStructure(file);
    EXPECT_TRUE(structure) << WhyNot(structure);
    std::vector<std::string> lines;
    if (!structure) return lines;
    // The masters as a set: their order decides only how FormIDs are spelled, which Resolved undoes.
    for (const MasterFile& master : structure->header.masters) lines.push_back("master " + std::string(master.name));
    std::sort(lines.begin(), lines.end());
    lines.push_back("count " + std::to_string(structure->header.recordCount));
    ListItems(structure->top, structure->header, lines);
    return lines;
}

TEST(Retarget, MergingTheRetargetedPluginWithTheMergedFileGivesTheObjectsOfMergingTheOriginals) {
    const Merged merged = MergeSources({kA, kB}, kSourceGroups);
    ASSERT_TRUE(merged.file) << merged.Why();
    const Expected<RetargetedFile, MergeFailure> patch = Retargeted(kPatchBytes, MapOfAB());
    ASSERT_TRUE(patch) << WhyNot(patch);

    const Merged fromOriginals = MergeSources({kA, kB, {"Patch.esp", kPatchBytes}},
                                              {{"GLOB", {0, 1, 2}}, {"NPC_", {0, 1, 2}}, {"CELL", {0, 2}}});
    const Merged fromRetargeted =
        MergeSources({{"Merged.esp", merged.bytes}, {"Patch.esp", Joined(patch->blocks)}}, kPatchGroups);
    ASSERT_TRUE(fromOriginals.file) << fromOriginals.Why();
    ASSERT_TRUE(fromRetargeted.file) << fromRetargeted.Why();
    const std::vector<std::string> expected = Objects(fromOriginals.bytes);
    EXPECT_EQ(Objects(fromRetargeted.bytes), expected);
    EXPECT_GT(expected.size(), 20u);  // the comparison saw the records, not two empty lists
}

TEST(Retarget, ReportsEveryReferenceIntoASourceObjectTheMergedFileDoesNotHold) {
    // A's objects 0BBB and 0950 are not in the merged file, say because their group was not
    // dropped; B's 0950 is, under the FormID A's would take.
    const Bytes plugin = PluginHeader(5, {"Oblivion.esm", "A.esp"}) +
                         Group("GLOB", Rec("GLOB", 0x01000BBB, Edid("Lost") + Frid(0x01000900) + Frid(0x01000950))) +
                         Group("CELL", CellChildren(0x01000BBB, Rec("REFR", 0x02000800, Frid(0x01000BBB))));
    const Expected<RetargetedFile, MergeFailure> file = Retargeted(plugin, MapOfAB());
    ASSERT_TRUE(file) << WhyNot(file);
    const auto& dangling = file->report.dangling;
    ASSERT_EQ(dangling.size(), 4u);
    EXPECT_EQ(dangling[0].source, "A.esp");
    EXPECT_EQ(dangling[0].formId, 0x01000BBBu);
    EXPECT_FALSE(dangling[0].place.group);
    EXPECT_EQ(dangling[0].place.type, Tag("GLOB").Value());
    EXPECT_EQ(dangling[0].place.formId, 0x01000BBBu);
    EXPECT_FALSE(dangling[0].meetsAnother);
    EXPECT_EQ(dangling[1].formId, 0x01000950u);
    EXPECT_TRUE(dangling[1].meetsAnother);
    EXPECT_EQ(dangling[2].formId, 0x01000BBBu);  // the group's label, met before the REFR inside
    EXPECT_TRUE(dangling[2].place.group);
    EXPECT_EQ(dangling[2].place.type, static_cast<std::uint32_t>(CellChildrenGroupType));
    EXPECT_EQ(dangling[3].place.type, Tag("REFR").Value());
    EXPECT_EQ(dangling[3].place.formId, 0x02000800u);
    // Kept, they keep their object ID under the merged file's index (masters Oblivion, X, Merged).
    const Bytes expected = PluginHeader(5, {"Oblivion.esm", "X.esm", "Merged.esp"}) +
                           Group("GLOB", Rec("GLOB", 0x02000BBB, Edid("Lost") + Frid(0x02000900) + Frid(0x02000950))) +
                           Group("CELL", CellChildren(0x02000BBB, Rec("REFR", 0x03000800, Frid(0x02000BBB))));
    EXPECT_EQ(Joined(file->blocks), expected);
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> masters;
    MergeMap map;
    MergeProblem failure;
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class RetargetRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RetargetRefuses, WithAMessage) {
    const RefusalCase& c = GetParam();
    const Expected<RetargetMapping, MergeProblem> mapping = RetargetMapping::Build(c.map, c.masters);
    ASSERT_FALSE(mapping);
    EXPECT_EQ(mapping.Error(), c.failure);
}

MergeMap WithExtra(void (*change)(MergeMap&)) {
    MergeMap map = MapOfAB();
    change(map);
    return map;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetargetRefuses,
    ::testing::Values(RefusalCase{"NoMergedSource",
                                  {"Oblivion.esm", "C.esp"},
                                  MapOfAB(),
                                  NamesNoMergedSource{}},
                      RefusalCase{"OnlyTheMergedFile",
                                  {"Merged.esp"},
                                  MapOfAB(),
                                  NamesNoMergedSource{}},
                      RefusalCase{
                          "OneObjectTwoFormIds",
                          {"A.esp"},
                          WithExtra([](MergeMap& map) {
                              map.sources[0].unchanged.push_back({"GLOB", 0x01000900});
                          }),
                          MapGivesTwoFormIds{0x900, "A.esp", 0x02000900, 0x01000900}},
                      RefusalCase{"MapNamesNoMergedMaster",
                                  {"A.esp"},
                                  WithExtra([](MergeMap& map) {
                                      map.sources[1].changed.push_back({"GLOB", 0x02000901, 0x05000901});
                                  }),
                                  MapNamesNoMaster{0x05000901}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(Retarget, RefusesAPluginOfMoreMastersThanAFormIdTellsApart) {
    std::vector<std::string> masters{"A.esp"};
    for (int i = 0; i < 255; ++i) masters.push_back(std::to_string(i).append(".esm"));
    const Expected<RetargetMapping, MergeProblem> tooMany = RetargetMapping::Build(MapOfAB(), masters);
    ASSERT_FALSE(tooMany);
    EXPECT_EQ(tooMany.Error(), MergeProblem(TooManyMasters{258, true}));
    masters.resize(252);  // with Oblivion.esm, X.esm and Merged.esp: 254, the most there can be
    const Expected<RetargetMapping, MergeProblem> most = RetargetMapping::Build(MapOfAB(), masters);
    EXPECT_TRUE(most) << WhyNot(most);
}

struct MastersCase {
    const char* name;
    std::vector<std::string> masters;
    std::vector<std::string> retargeted;
    // FormIDs as the plugin reads them and as the retargeted plugin spells them.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> formIds;
    friend void PrintTo(const MastersCase& c, std::ostream* out) { *out << c.name; }
};

class RetargetMasters : public ::testing::TestWithParam<MastersCase> {};

TEST_P(RetargetMasters, PutTheMergedFileInThePlaceOfTheFirstSourceAndMoveEveryIndex) {
    const MastersCase& c = GetParam();
    const Expected<RetargetMapping, MergeProblem> mapping = RetargetMapping::Build(MapOfAB(), c.masters);
    ASSERT_TRUE(mapping) << WhyNot(mapping);
    EXPECT_EQ(mapping->Masters(), c.retargeted);
    for (const auto& [read, written] : c.formIds) EXPECT_EQ(mapping->Map(read).formId, written) << Hex(read);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetargetMasters,
    ::testing::Values(
        // The merged file's master X.esm, which the plugin lacked, comes right before it.
        MastersCase{"LackedMasterBeforeTheMergedFile",
                    {"Oblivion.esm", "A.esp", "B.esp"},
                    {"Oblivion.esm", "X.esm", "Merged.esp"},
                    {{0x00001234, 0x00001234},
                     {0x01000900, 0x02000900},
                     {0x02000900, 0x02000A02},
                     {0x02000950, 0x02000950},
                     {0x03000800, 0x03000800}}},
        // Masters after a dropped source move down; so does the plugin's own index.
        MastersCase{"LaterMastersMoveDown",
                    {"Oblivion.esm", "B.esp", "X.esm", "A.esp", "Y.esm"},
                    {"Oblivion.esm", "Merged.esp", "X.esm", "Y.esm"},
                    {{0x01000900, 0x01000A02},
                     {0x02000007, 0x02000007},
                     {0x03000901, 0x01000901},
                     {0x04000005, 0x03000005},
                     {0x05000800, 0x04000800},
                     {0x00000000, 0x00000000},
                     {0x06000001, 0x06000001}}},
        // Names are compared without the case of ASCII letters.
        MastersCase{"NamesWithoutCase",
                    {"a.ESP", "oblivion.esm"},
                    {"X.esm", "Merged.esp", "oblivion.esm"},
                    {{0x00000900, 0x01000900}, {0x01001234, 0x02001234}, {0x02000800, 0x03000800}}},
        // A plugin that names the merged file already keeps it where it is.
        MastersCase{"MergedFileNamedAlready",
                    {"Oblivion.esm", "X.esm", "Merged.esp", "B.esp"},
                    {"Oblivion.esm", "X.esm", "Merged.esp"},
                    {{0x02000C00, 0x02000C00}, {0x03000900, 0x02000A02}, {0x04000800, 0x03000800}}}),
    [](const ::testing::TestParamInfo<MastersCase>& info) { return info.param.name; });

TEST(Retarget, RefusesAFileThatIsNoPlugin) {
    const Expected<RetargetedFile, MergeFailure> file = Retargeted(Bytes{'T', 'E', 'S', '3'}, MapOfAB());
    ASSERT_FALSE(file);
    EXPECT_EQ(file.Error(), (MergeFailure{NotAnOblivionFile{}, "", std::nullopt}));
}

}  // namespace
