// Each children group of the merged file directly after its parent record, whichever source holds
// the parent, the children or both, and in whatever order: a cell's, a world's and a topic's. Each
// case is checked against the bytes it must give and by walking the output.
#include "GameReadyFixture.h"

#include "format/Headers.h"
#include "format/Tag.h"
#include "formids/SourceStructure.h"
#include "support/ErrorPrinting.h"

#include <gtest/gtest.h>

namespace {

using namespace plugin_builder;
using namespace game_ready_fixture;

// The objects are Oblivion.esm's, so that no FormID changes and every case shows placement alone.
constexpr std::uint32_t kCell = 0x00001000;
constexpr std::uint32_t kOtherCell = 0x00002000;
constexpr std::uint32_t kWorld = 0x00003000;
constexpr std::uint32_t kOtherWorld = 0x00004000;
constexpr std::uint32_t kTopic = 0x00006000;
constexpr std::uint32_t kOtherTopic = 0x00007000;

Bytes CellRec(std::uint32_t formId, const char* editorId) { return Rec("CELL", formId, Edid(editorId)); }
Bytes Placed(std::uint32_t cell, std::uint32_t reference) {
    return CellChildren(cell, TemporaryChildren(cell, Rec("REFR", reference, Frid(0x00000ABC))));
}
Bytes Interior(const Bytes& cells) { return Group("CELL", InteriorBlock(0, InteriorSubBlock(0, cells))); }
Bytes Infos(std::uint32_t topic, std::uint32_t info) {
    return NestedGroup(topic, TopicChildrenGroupType, Rec("INFO", info, Frid(topic)));
}
Bytes Source(const Bytes& groups) { return plugin_builder::HeaderRecord(Masters({"Oblivion.esm"})) + groups; }

struct PlacementCase {
    const char* name;
    Bytes first;
    Bytes later;
    const char* label;
    Bytes expected;  // the merged file after its header record
    std::size_t withoutParent;
};
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

// Every children group at every depth of items directly follows the record it belongs to, or
// stands after every other item of its group; returns how many stand so.
std::size_t ChildrenGroupsApart(std::span<const SourceItem> items) {
    std::size_t apart = 0;
    bool afterOthers = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SourceItem& item = items[i];
        if (!IsGroup(item)) {
            EXPECT_FALSE(afterOthers) << "a record after a children group without parent";
            continue;
        }
        apart += ChildrenGroupsApart(item.Children());
        const std::int32_t type = GroupTypeOf(item);
        if (type != WorldChildrenGroupType && type != CellChildrenGroupType && type != TopicChildrenGroupType) continue;
        const bool parentBefore = i > 0 && !IsGroup(items[i - 1]) && RecordFormIdOf(items[i - 1]) == GroupLabelOf(item);
        if (parentBefore) {
            EXPECT_FALSE(afterOthers);
            continue;
        }
        afterOthers = true;
        ++apart;
    }
    return apart;
}

class ChildrenPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(ChildrenPlacement, PutsEachChildrenGroupRightAfterItsParent) {
    const PlacementCase& c = GetParam();
    const Merged merged = MergeSources({{"A.esp", c.first}, {"B.esp", c.later}}, {{c.label, {0, 1}}});
    ASSERT_TRUE(merged.file) << merged.Why();
    const std::size_t headerSize = RecordHeaderSize + ReadRecordHeader(merged.bytes.data()).dataSize;
    EXPECT_EQ(Bytes(merged.bytes.begin() + static_cast<std::ptrdiff_t>(headerSize), merged.bytes.end()), c.expected);
    EXPECT_EQ(merged.file->report.childrenWithoutParent, c.withoutParent);

    const Expected<SourceStructure, MergeProblem> walked = ReadSourceStructure(merged.bytes);
    ASSERT_TRUE(walked) << WhyNot(walked);
    EXPECT_EQ(ChildrenGroupsApart(walked->top), c.withoutParent);
}

// clang-format off
const PlacementCase kCases[] = {
    // A cell overridden alone by the first source, with its placed objects by the later one.
    {"CellAloneFirstWithChildrenLater",
     Source(Interior(CellRec(kCell, "AOverride") + CellRec(kOtherCell, "AOther") + Placed(kOtherCell, 0x00002001))),
     Source(Interior(CellRec(kCell, "BCell") + Placed(kCell, 0x00001001))),
     "CELL",
     Interior(CellRec(kCell, "BCell") + Placed(kCell, 0x00001001) + CellRec(kOtherCell, "AOther") +
              Placed(kOtherCell, 0x00002001)),
     0},
    {"CellOnlyInTheFirstChildrenOnlyInTheLater",
     Source(Interior(CellRec(kCell, "ACell") + CellRec(kOtherCell, "AOther"))),
     Source(Interior(Placed(kCell, 0x00001001))),
     "CELL",
     Interior(CellRec(kCell, "ACell") + Placed(kCell, 0x00001001) + CellRec(kOtherCell, "AOther")),
     0},
    {"CellAndChildrenInBoth",
     Source(Interior(CellRec(kCell, "ACell") + Placed(kCell, 0x00001001))),
     Source(Interior(CellRec(kCell, "BCell") + Placed(kCell, 0x00001002))),
     "CELL",
     Interior(CellRec(kCell, "BCell") +
              CellChildren(kCell, TemporaryChildren(kCell, Rec("REFR", 0x00001001, Frid(0x00000ABC)) +
                                                               Rec("REFR", 0x00001002, Frid(0x00000ABC))))),
     0},
    {"ChildrenWithoutAnyParentAfterTheCellsWithTheirs",
     Source(Interior(Placed(kCell, 0x00001001) + CellRec(kOtherCell, "AOther"))),
     Source(Interior(Placed(kOtherCell, 0x00002001))),
     "CELL",
     Interior(CellRec(kOtherCell, "AOther") + Placed(kOtherCell, 0x00002001) + Placed(kCell, 0x00001001)),
     1},
    {"WorldAloneFirstWithChildrenLater",
     Source(Group("WRLD", Rec("WRLD", kWorld, Edid("AWorld")) + Rec("WRLD", kOtherWorld, Edid("AOther")) +
                              WorldChildren(kOtherWorld, CellRec(0x00004001, "AOtherCell")))),
     Source(Group("WRLD", Rec("WRLD", kWorld, Edid("BWorld")) + WorldChildren(kWorld, CellRec(0x00003001, "BCell")))),
     "WRLD",
     Group("WRLD", Rec("WRLD", kWorld, Edid("BWorld")) + WorldChildren(kWorld, CellRec(0x00003001, "BCell")) +
                       Rec("WRLD", kOtherWorld, Edid("AOther")) +
                       WorldChildren(kOtherWorld, CellRec(0x00004001, "AOtherCell"))),
     0},
    {"TopicOnlyInTheFirstInfosOnlyInTheLater",
     Source(Group("DIAL", Rec("DIAL", kTopic, Edid("ATopic")) + Rec("DIAL", kOtherTopic, Edid("AOther")) +
                              Infos(kOtherTopic, 0x00007001))),
     Source(Group("DIAL", Infos(kTopic, 0x00006001))),
     "DIAL",
     Group("DIAL", Rec("DIAL", kTopic, Edid("ATopic")) + Infos(kTopic, 0x00006001) +
                       Rec("DIAL", kOtherTopic, Edid("AOther")) + Infos(kOtherTopic, 0x00007001)),
     0},
    {"InfosWithoutTheirTopic",
     Source(Group("DIAL", Infos(kTopic, 0x00006001) + Rec("DIAL", kOtherTopic, Edid("AOther")))),
     Source(Group("DIAL", Rec("DIAL", 0x00008000, Edid("BTopic")))),
     "DIAL",
     Group("DIAL", Rec("DIAL", kOtherTopic, Edid("AOther")) + Rec("DIAL", 0x00008000, Edid("BTopic")) +
                       Infos(kTopic, 0x00006001)),
     1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Built, ChildrenPlacement, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
