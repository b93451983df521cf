// A merge that keeps the FormIDs of an earlier one: every object the earlier merge held keeps its
// object ID from there, whatever it would take now; objects new to the merge keep their own where
// no earlier ID and no other object has it, and otherwise take IDs above every ID the earlier merge
// used; a map that gives two objects one ID is refused.
#include "formids/EarlierMerge.h"
#include "formids/FormIdRemap.h"
#include "support/ErrorPrinting.h"

#include <gtest/gtest.h>

namespace {

// The earlier merge of A and B into Merged.esp (masters Oblivion.esm, own index 01): B's 900 met A's
// and became 0A00; B's 950 kept its ID, and so did C's 0C00, a source that is gone now.
MergeMap EarlierMap() {
    MergeMap map;
    map.output = "Merged.esp";
    map.masters = {"Oblivion.esm"};
    map.sources.push_back({"A.esp", {"Oblivion.esm"}, {}, {{"ACTI", 0x01000900}, {"ACTI", 0x01000901}}, {}});
    map.sources.push_back({"B.esp",
                           {"Oblivion.esm"},
                           {{"ACTI", 0x01000900, 0x01000A00}},
                           {{"SCPT", 0x01000950}, {"INGR", 0x00001234}},
                           {}});
    map.sources.push_back({"C.esp", {"Oblivion.esm"}, {}, {{"BOOK", 0x01000C00}}, {}});
    return map;
}

EarlierMerge Read(MergeMap map) {
    Expected<EarlierMerge, MergeProblem> earlier = EarlierMerge::Read(std::move(map));
    EXPECT_TRUE(earlier) << WhyNot(earlier);
    return earlier ? *std::move(earlier) : throw std::runtime_error(WhyNot(earlier));
}

TEST(EarlierMerge, TellsEachSourceObjectsObjectIdAndEveryIdTheMergedFileUsed) {
    const EarlierMerge earlier = Read(EarlierMap());
    EXPECT_EQ(earlier.ObjectIdOf("A.esp", 0x900), 0x900u);
    EXPECT_EQ(earlier.ObjectIdOf("b.ESP", 0x900), 0xA00u);  // names without case
    EXPECT_EQ(earlier.ObjectIdOf("B.esp", 0x950), 0x950u);
    EXPECT_EQ(earlier.ObjectIdOf("B.esp", 0x951), std::nullopt);
    EXPECT_EQ(earlier.ObjectIdOf("D.esp", 0x900), std::nullopt);
    // Oblivion.esm's INGR, which B overrode, is no object of a source.
    EXPECT_EQ(earlier.Used(), (std::unordered_set<std::uint32_t>{0x900, 0x901, 0xA00, 0x950, 0xC00}));
}

TEST(EarlierMerge, ObjectsKeepTheirEarlierIdsAndNewOnesTakeNoneItUsed) {
    const EarlierMerge earlier = Read(EarlierMap());
    // Now B comes first, so that without the earlier merge A's 900 would be the one renumbered; B
    // also has a new 901 (A's), a new 0C00 (C's, gone) and a new 0D00, free.
    const std::vector<SourceObjects> sources{
        {"B.esp", {"Oblivion.esm"}, {0x01000900, 0x01000950, 0x01000901, 0x01000C00, 0x01000D00}, {}},
        {"A.esp", {"Oblivion.esm"}, {0x01000900, 0x01000901}, {}}};
    const Expected<FormIdRemap, MergeProblem> remap = FormIdRemap::Build(sources, &earlier);
    ASSERT_TRUE(remap) << WhyNot(remap);
    EXPECT_EQ(remap->Map(0, 0x01000900), 0x01000A00u);  // kept, not its own 900
    EXPECT_EQ(remap->Map(0, 0x01000950), 0x01000950u);
    EXPECT_EQ(remap->Map(1, 0x01000900), 0x01000900u);
    EXPECT_EQ(remap->Map(1, 0x01000901), 0x01000901u);
    EXPECT_EQ(remap->Map(0, 0x01000D00), 0x01000D00u);  // new, and no earlier ID
    // New, on IDs the earlier merge used: above every used and every wanted one, in turn.
    EXPECT_EQ(remap->Map(0, 0x01000901), 0x01000D01u);
    EXPECT_EQ(remap->Map(0, 0x01000C00), 0x01000D02u);

    const Expected<FormIdRemap, MergeProblem> fresh = FormIdRemap::Build(sources);
    ASSERT_TRUE(fresh) << WhyNot(fresh);
    EXPECT_EQ(fresh->Map(1, 0x01000900), 0x01000D01u) << "the earlier merge is what keeps A's 900";
}

TEST(EarlierMerge, AMapThatGivesTwoObjectsOneIdIsRefused) {
    MergeMap map = EarlierMap();
    map.sources[1].changed.push_back({"ACTI", 0x01000960, 0x01000900});  // A's 900 has that ID already
    const EarlierMerge earlier = Read(map);
    const std::vector<SourceObjects> sources{{"A.esp", {"Oblivion.esm"}, {0x01000900}, {}},
                                             {"B.esp", {"Oblivion.esm"}, {0x01000960}, {}}};
    const Expected<FormIdRemap, MergeProblem> remap = FormIdRemap::Build(sources, &earlier);
    ASSERT_FALSE(remap);
    EXPECT_EQ(remap.Error(), MergeProblem(KeptObjectIdTwice{0x900, 0x900, "A.esp", 0x960, "B.esp"}));
}

}  // namespace
