// Every source's FormIDs as the merged file spells them: masters' objects under the merged index
// of their master, own objects under the merged file's own index, collisions renumbered in the
// later source, and the FormIDs that mean the same everywhere left alone.
#include "formids/FormIdRemap.h"

#include <gtest/gtest.h>

namespace {

FormIdRemap Built(const std::vector<SourceObjects>& sources) {
    std::string failure;
    std::optional<FormIdRemap> remap = FormIdRemap::Build(sources, failure);
    EXPECT_EQ(failure, "");
    return remap ? *remap : throw std::runtime_error(failure);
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

TEST(FormIdRemap, MastersObjectsMoveToTheMergedIndexOfTheirMaster) {
    const FormIdRemap remap =
        Built({{"A.esp", {"Oblivion.esm"}, {0x900}}, {"B.esp", {"X.esm", "Oblivion.esm"}, {0x950}}});
    EXPECT_EQ(remap.Masters(), (std::vector<std::string>{"X.esm", "Oblivion.esm"}));
    EXPECT_EQ(remap.OwnIndex(), 2u);
    ExpectMaps(remap, {{0, 0x00001234, 0x01001234},
                       {0, 0x01000900, 0x02000900},
                       {1, 0x00000ABC, 0x00000ABC},
                       {1, 0x01000ABC, 0x01000ABC},
                       {1, 0x02000950, 0x02000950}});
    EXPECT_TRUE(remap.Renumberings().empty());
}

TEST(FormIdRemap, TheLaterSourcesCollidingObjectsTakeTheNextFreeIdsAboveEveryOwnId) {
    const FormIdRemap remap = Built({{"A.esp", {"Oblivion.esm"}, {0x901, 0x900, 0x901}},
                                     {"B.esp", {"Oblivion.esm"}, {0x905, 0x901, 0x900}},
                                     {"C.esp", {"Oblivion.esm"}, {0x900}}});
    ASSERT_EQ(remap.Renumberings().size(), 3u);
    const std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>> expected{
        {1, 0x900, 0x906}, {1, 0x901, 0x907}, {2, 0x900, 0x908}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Renumbering& r = remap.Renumberings()[i];
        EXPECT_EQ(std::make_tuple(r.source, r.from, r.to), expected[i]);
    }
    ExpectMaps(remap, {{0, 0x01000900, 0x01000900},
                       {0, 0x01000901, 0x01000901},
                       {1, 0x01000900, 0x01000906},
                       {1, 0x01000901, 0x01000907},
                       {1, 0x01000905, 0x01000905},
                       {2, 0x01000900, 0x01000908},
                       {2, 0x01000901, 0x01000901}});  // no object of C.esp: not renumbered
}

TEST(FormIdRemap, NoneEngineObjectsAndUnresolvableIndicesStayAsTheyAre) {
    const FormIdRemap remap = Built({{"NoMasters.esp", {}, {0x14, 0x900}}, {"B.esp", {"Oblivion.esm"}, {}}});
    ExpectMaps(remap, {{0, 0x00000000, 0x00000000},
                       {0, 0x00000014, 0x00000014},  // the player
                       {0, 0x000007FF, 0x000007FF},
                       {0, 0x00000900, 0x01000900},
                       {0, 0x05000900, 0x05000900},  // names no master of its file
                       {1, 0x00000014, 0x00000014},
                       {1, 0x01000014, 0x01000014},
                       {1, 0x07000001, 0x07000001}});
    EXPECT_TRUE(remap.Renumberings().empty());
}

// A master merged with its dependent: the merged file names no master, the dependent's references
// into the master become own references, and follow the master's object where it is renumbered.
TEST(FormIdRemap, ADependentsReferencesIntoAMergedMasterBecomeOwnReferences) {
    const FormIdRemap remap = Built({{"Blank.esm", {}, {0x900, 0x901}},
                                     {"Blank - Master Dependent.esm", {"Blank.esm"}, {0x900}},
                                     {"Patch.esp", {"Blank - Master Dependent.esm", "Blank.esm"}, {}}});
    EXPECT_TRUE(remap.Masters().empty());
    ExpectMaps(remap, {{0, 0x00000901, 0x00000901},
                       {1, 0x00000901, 0x00000901},
                       {1, 0x01000900, 0x00000902},
                       {2, 0x00000900, 0x00000902},
                       {2, 0x01000900, 0x00000900}});
}

TEST(FormIdRemap, FailsWhenTheMastersCannotBeOrderedOrCounted) {
    std::string failure;
    EXPECT_FALSE(FormIdRemap::Build({{"A.esp", {"X.esm", "Y.esm"}, {}}, {"B.esp", {"Y.esm", "X.esm"}, {}}}, failure));
    EXPECT_EQ(failure, "A.esp names the master X.esm before Y.esm, but B.esp names Y.esm before X.esm");

    SourceObjects many{"Many.esp", {}, {}};
    for (int i = 0; i < 256; ++i) many.masters.push_back(std::to_string(i) + ".esm");
    failure.clear();
    EXPECT_FALSE(FormIdRemap::Build({many}, failure));
    EXPECT_EQ(failure, "the merged file would name 256 masters, more than a FormID's mod index can tell apart (255)");

    failure.clear();
    EXPECT_FALSE(FormIdRemap::Build({{"A.esp", {}, {0xFFFFFF}}, {"B.esp", {}, {0xFFFFFF}}}, failure));
    EXPECT_EQ(failure, "the merged file's own objects would need more object IDs than a FormID holds");
}

}  // namespace
