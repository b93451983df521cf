// Every source's FormIDs as the merged file spells them: each names an object (a master's, or a
// source's own), masters' objects go under the merged index of their master, own objects under the
// merged file's own index, two different objects never share a FormID, and one object keeps one.
#include "formids/FormIdRemap.h"
#include "support/ErrorPrinting.h"

#include <gtest/gtest.h>

namespace {

FormIdRemap Built(const std::vector<SourceObjects>& sources) {
    Expected<FormIdRemap, MergeProblem> remap = FormIdRemap::Build(sources);
    EXPECT_TRUE(remap) << WhyNot(remap);
    return remap ? *std::move(remap) : throw std::runtime_error(WhyNot(remap));
}

struct MapCase {
    std::size_t source;
    std::uint32_t read;
    std::uint32_t merged;
};

void ExpectMaps(const FormIdRemap& remap, const std::vector<MapCase>& cases) {
    for (const MapCase& c : cases) {
        EXPECT_EQ(remap.Map(c.source, c.read), c.merged) << "source " << c.source << " FormID " << std::hex << c.read;
    }
}

std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>> Renumbered(const FormIdRemap& remap) {
    std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>> list;
    for (const Renumbering& r : remap.Renumberings()) list.emplace_back(r.source, r.from, r.to);
    return list;
}

TEST(FormIdRemap, MastersObjectsMoveToTheMergedIndexOfTheirMaster) {
    const FormIdRemap remap = Built({{"A.esp", {"Oblivion.esm"}, {0x01000900}, {0x00001234}},
                                     {"B.esp", {"X.esm", "Oblivion.esm"}, {0x02000950}, {0x00000ABC, 0x01000ABC}}});
    EXPECT_EQ(remap.Masters(), (std::vector<std::string>{"X.esm", "Oblivion.esm"}));
    EXPECT_EQ(remap.OwnIndex(), 2u);
    ExpectMaps(remap, {{0, 0x00001234, 0x01001234},
                       {0, 0x01000900, 0x02000900},
                       {1, 0x00000ABC, 0x00000ABC},
                       {1, 0x01000ABC, 0x01000ABC},
                       {1, 0x02000950, 0x02000950}});
    EXPECT_TRUE(remap.Renumberings().empty());
}

// Objects that some record is claim their IDs first, by their source's place in the load order;
// a reference to an own object no record is claims its ID after them, and takes a new one where
// that ID is taken.
TEST(FormIdRemap, TheLaterSourcesCollidingObjectsTakeTheNextFreeIdsAboveEveryOwnIdDefinedOrReferenced) {
    const FormIdRemap remap = Built({{"A.esp", {"Oblivion.esm"}, {0x01000901, 0x01000900, 0x01000901}, {}},
                                     {"B.esp", {"Oblivion.esm"}, {0x01000905, 0x01000901, 0x01000900}, {0x01000A00}},
                                     {"C.esp", {"Oblivion.esm"}, {0x01000900}, {0x01000901}}});
    EXPECT_EQ(Renumbered(remap), (std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>>{
                                     {1, 0x900, 0xA01}, {1, 0x901, 0xA02}, {2, 0x900, 0xA03}, {2, 0x901, 0xA04}}));
    ExpectMaps(remap, {{0, 0x01000900, 0x01000900},
                       {0, 0x01000901, 0x01000901},
                       {1, 0x01000900, 0x01000A01},
                       {1, 0x01000901, 0x01000A02},
                       {1, 0x01000905, 0x01000905},
                       {1, 0x01000A00, 0x01000A00},   // no record is it, and no other object has its ID
                       {2, 0x01000900, 0x01000A03},
                       {2, 0x01000901, 0x01000A04}});  // C.esp's own 901 is not A.esp's
    EXPECT_FALSE(remap.Defined(1, 0xA00));
    EXPECT_TRUE(remap.Defined(2, 0x900));
}

TEST(FormIdRemap, ADanglingReferenceYieldsItsIdToTheObjectARecordIs) {
    const FormIdRemap remap =
        Built({{"A.esp", {"Oblivion.esm"}, {}, {0x01000950}}, {"B.esp", {"Oblivion.esm"}, {0x01000950}, {}}});
    ExpectMaps(remap, {{0, 0x01000950, 0x01000951}, {1, 0x01000950, 0x01000950}});
    EXPECT_FALSE(remap.Defined(0, 0x950));
}

// An override of a merged source's object that the source itself no longer has is still that
// source's object: a third source's object of the same ID is another one.
TEST(FormIdRemap, AStaleOverrideOfAMergedSourcesObjectIsThatSourcesObject) {
    const FormIdRemap remap = Built({{"A.esp", {"Oblivion.esm"}, {}, {}},
                                     {"B.esp", {"Oblivion.esm", "A.esp"}, {0x01000900}, {}},
                                     {"C.esp", {"Oblivion.esm"}, {0x01000900}, {}}});
    ExpectMaps(remap, {{1, 0x01000900, 0x01000900}, {0, 0x01000900, 0x01000900}, {2, 0x01000900, 0x01000901}});
    EXPECT_TRUE(remap.Defined(0, 0x900));
}

TEST(FormIdRemap, EngineObjectsNameOblivionEsmAndRecordsBelow800AreTheirSourcesOwn) {
    const FormIdRemap remap =
        Built({{"NoMasters.esp", {}, {0x00000014, 0x00000040, 0x00000900}, {0x0000003F, 0x000007FF, 0x05000900}},
               {"B.esp", {"Oblivion.esm"}, {}, {0x00000014, 0x07000001}}});
    EXPECT_EQ(remap.Masters(), (std::vector<std::string>{"Oblivion.esm"}));
    ExpectMaps(remap, {{0, 0x00000000, 0x00000000},   // none
                       {0, 0x00000014, 0x01000014},   // a record of its own
                       {0, 0x00000040, 0x01000040},   // its own, beside the engine's 3F
                       {0, 0x0000003F, 0x0000003F},
                       {0, 0x000007FF, 0x000007FF},   // the engine's
                       {0, 0x00000900, 0x01000900},
                       {0, 0x05000900, 0x01000900},   // past its master list: its own
                       {1, 0x00000014, 0x00000014},   // the player
                       {1, 0x07000001, 0x01000001}});
    EXPECT_TRUE(remap.Resolve(0, 0x05000900).pastMasters);
    EXPECT_FALSE(remap.Resolve(1, 0x01000001).pastMasters);

    // Without a source naming it, the engine's objects make Oblivion.esm the first master.
    const FormIdRemap alone = Built({{"NoMasters.esp", {}, {}, {0x00000014}}, {"X.esp", {"X.esm"}, {}, {0x00000ABC}}});
    EXPECT_EQ(alone.Masters(), (std::vector<std::string>{"Oblivion.esm", "X.esm"}));
    ExpectMaps(alone, {{0, 0x00000014, 0x00000014}, {1, 0x00000ABC, 0x01000ABC}});

    // Two files without masters that hold records of the same ID below 800: two objects.
    const FormIdRemap two = Built({{"First.esm", {}, {0x000001FF}, {}}, {"Second.esm", {}, {0x000001FF}, {}}});
    ExpectMaps(two, {{0, 0x000001FF, 0x000001FF}, {1, 0x000001FF, 0x00000800}});
}

// A master merged with its dependent: the merged file names no master, the dependent's references
// into the master become own references, and follow the master's object where it is renumbered.
TEST(FormIdRemap, ADependentsReferencesIntoAMergedMasterBecomeOwnReferences) {
    const FormIdRemap remap = Built({{"Blank.esm", {}, {0x00000900, 0x00000901}, {}},
                                     {"Blank - Master Dependent.esm", {"Blank.esm"}, {0x01000900}, {0x00000901}},
                                     {"Patch.esp", {"Blank - Master Dependent.esm", "blank.ESM"}, {}, {0x00000900, 0x01000900}}});
    EXPECT_TRUE(remap.Masters().empty());
    ExpectMaps(remap, {{0, 0x00000901, 0x00000901},
                       {1, 0x00000901, 0x00000901},
                       {1, 0x01000900, 0x00000902},
                       {2, 0x00000900, 0x00000902},
                       {2, 0x01000900, 0x00000900}});
}

// Past FFFFFF a colliding object takes the lowest ID from 800 up that no object of any source is or
// is referred to as: the merge fails only when every ID is taken.
struct PastTheLastIdCase {
    std::vector<SourceObjects> sources;
    std::vector<MapCase> maps;
};

class FormIdRemapPastTheLastId : public ::testing::TestWithParam<PastTheLastIdCase> {};

TEST_P(FormIdRemapPastTheLastId, TakesTheLowestIdNoObjectWants) {
    ExpectMaps(Built(GetParam().sources), GetParam().maps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormIdRemapPastTheLastId,
    ::testing::Values(
        PastTheLastIdCase{{{"A.esp", {}, {0xFFFFFF}, {}}, {"B.esp", {}, {0xFFFFFF}, {}}},
                          {{0, 0xFFFFFF, 0xFFFFFF}, {1, 0xFFFFFF, 0x000800}}},
        // 800 is a record's, 801 only referred to (a dangling reference keeps meaning no record).
        PastTheLastIdCase{{{"A.esp", {}, {0xFFFFFF, 0x000800}, {0x000801}}, {"B.esp", {}, {0xFFFFFF, 0x000802}, {}}},
                          {{0, 0x000800, 0x000800}, {0, 0x000801, 0x000801}, {1, 0x000802, 0x000802},
                           {1, 0xFFFFFF, 0x000803}}},
        PastTheLastIdCase{{{"A.esp", {}, {0xFFFFFF, 0xFFFFFE}, {}}, {"B.esp", {}, {0xFFFFFE, 0xFFFFFF}, {}},
                           {"C.esp", {}, {0xFFFFFF}, {}}},
                          {{1, 0xFFFFFE, 0x000800}, {1, 0xFFFFFF, 0x000801}, {2, 0xFFFFFF, 0x000802}}}));

TEST(FormIdRemap, FailsWhenTheMastersCannotBeOrderedOrCounted) {
    const Expected<FormIdRemap, MergeProblem> disagreeing =
        FormIdRemap::Build({{"A.esp", {"X.esm", "Y.esm"}, {}, {}}, {"B.esp", {"Y.esm", "X.esm"}, {}, {}}});
    ASSERT_FALSE(disagreeing);
    EXPECT_EQ(disagreeing.Error(), MergeProblem(MastersOrderedTwoWays{"A.esp", "B.esp", "X.esm", "Y.esm"}));

    SourceObjects many{"Many.esp", {}, {}, {}};
    for (int i = 0; i < 254; ++i) many.masters.push_back(std::to_string(i) + ".esm");
    const Expected<FormIdRemap, MergeProblem> most = FormIdRemap::Build({many});
    EXPECT_TRUE(most) << WhyNot(most);
    many.masters.push_back("254.esm");
    const Expected<FormIdRemap, MergeProblem> tooMany = FormIdRemap::Build({many});
    ASSERT_FALSE(tooMany);
    EXPECT_EQ(tooMany.Error(), MergeProblem(TooManyMasters{255, false}));
}

}  // namespace
