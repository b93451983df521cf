/*
 * Builds small plugin files in memory, loads them and checks the nodes and objects that a WRLD
 * group yields. A world record becomes a node under the group's node, and the group headers behind
 * it become nodes under that world. The world also gets an object, one run of bytes holding its
 * record and its children group, provided that group follows directly and fits in both the WRLD
 * group and the file. Expected bytes are cut from the loaded file at offsets counted from
 * WorldGroupStart, with 20 bytes for each record or group header.
 */
#include "LoaderTestSupport.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tag.h"

using namespace plugin_builder;

namespace {
std::string CellGroup(int type) { return "CELL: X,Y  | H: " + std::to_string(type); }
const TTreeNode* WorldGroupNode(Loaded& loaded) { return loaded.fileNode()->Item(0); }
// The WRLD group comes right behind the header record in these files, so its own header starts
// here and its contents 20 bytes later.
const std::size_t WorldGroupStart = HeaderRecord().size();
}  // namespace

TEST(LoadWorldspaceGroup, EachWorldGetsItsOwnObjectWithItsChildrenAndCellGroupNodes) {
    // Every record in the first world's children is a multiple of 4 bytes long, so the words
    // meet every nested header and the second worldspace.
    const Bytes world1 = Record("WRLD", Edid("Tamriel"));
    // Group types nest here as 1, 4, 5, 6 and 9, which gives the expected nodes a distinct number
    // for each level.
    const Bytes children1 = WorldChildren(
        0x3C, ExteriorBlock(0, 0, ExteriorSubBlock(0, 0, Cell(Edid("Cel01")) +
                                                      CellChildren(2, TemporaryChildren(2, Record("LAND", Zeros(8)))))));
    const Bytes world2 = Record("WRLD", Edid("Oblivion"));
    const Bytes children2 = WorldChildren(0x3D, ExteriorBlock(1, 1, {}));
    const Bytes group = Group("WRLD", world1 + children1 + world2 + children2);
    // The group after it must not show as a cell group of the last world.
    const Bytes water = Record("WATR", Edid("Water"));
    Loaded loaded(HeaderRecord() + group + Group("WATR", water));

    // The cast drops the fraction, so 12.9 shows as 12.
    const int percent = static_cast<int>(HeaderDataSize() * (100.0 / static_cast<double>(loaded.bytes.size())));
    EXPECT_EQ(loaded.log.texts.front(), "Load [WorldSpace], Just wait ... " + std::to_string(percent) + " % loaded.");
    ASSERT_EQ(ChildTexts(loaded.fileNode()), (std::vector<std::string>{"WRLD-Group", "WATR-Group"}));
    const TTreeNode* wrld = WorldGroupNode(loaded);
    EXPECT_EQ(wrld->Data(), nullptr);
    ASSERT_EQ(ChildTexts(wrld), (std::vector<std::string>{"Tamriel", "Oblivion"}));
    // The nested groups come out as a flat list under the world, in file order, not as a tree of
    // their own.
    EXPECT_EQ(ChildTexts(wrld->Item(0)),
              (std::vector<std::string>{CellGroup(1), CellGroup(4), CellGroup(5), CellGroup(6), CellGroup(9)}));
    EXPECT_EQ(ChildTexts(wrld->Item(1)), (std::vector<std::string>{CellGroup(1), CellGroup(4)}));

    const Bytes* records[] = {&world1, &world2};
    const Bytes* childGroups[] = {&children1, &children2};
    std::size_t at = WorldGroupStart + 20;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const IObj* object = ObjectOf(wrld->Item(i));
        ASSERT_NE(object, nullptr);
        // w is the world's data without its header, while g counts the children group with its
        // header. GetSize leaves out the world's 20 header bytes, so it equals w + g.
        const std::size_t w = records[i]->size() - 20;
        const std::size_t g = childGroups[i]->size();
        EXPECT_EQ(static_cast<std::size_t>(object->GetSize()) + 20, 20 + w + g);
        EXPECT_EQ(RawOf(object), Slice(loaded.bytes, at, 20 + w + g));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(object->Raw.get() + 20 + w), 4), "GRUP");
        // Both worlds report the same offset: it does not move on from one world to the next
        // inside the group.
        EXPECT_EQ(object->GetOffset(), HeaderDataSize());
        EXPECT_EQ(std::string(object->Type, 4), "WRLD");
        EXPECT_EQ(object->SourceFile, loaded.file.Path());
        EXPECT_EQ(wrld->Item(i)->Item(0)->Data(), nullptr);
        // Steps over the world's header, its data and its children group to reach the next world
        // record.
        at += 20 + w + g;
    }
    // The whole group is counted: the next group's offsets go on from its size.
    const IObj* next = ObjectOf(loaded.fileNode()->Item(1)->Item(0));
    ASSERT_NE(next, nullptr);
    // The offset of the WATR object already includes that record's own size as well as the whole
    // WRLD group.
    EXPECT_EQ(next->GetOffset(), HeaderDataSize() + static_cast<std::int32_t>(group.size() + water.size()));
}

TEST(LoadWorldspaceGroup, WorldsWithoutFollowingChildrenOrWithoutEditorIdsKeepTheirPlace) {
    const Bytes lonely = Record("WRLD", Edid("Lonely"));
    // The editor ID is not the first subrecord here, and the node text stays empty: neither the
    // later EDID nor the FULL name is used.
    const Bytes unnamed = Record("WRLD", Subrecord("FULL", Text("Shown name")) + Edid("Late"));
    const Bytes children = WorldChildren(7, {});
    Loaded loaded(HeaderRecord() + Group("WRLD", lonely + unnamed + children));

    const TTreeNode* wrld = WorldGroupNode(loaded);
    ASSERT_EQ(ChildTexts(wrld), (std::vector<std::string>{"Lonely", ""}));
    EXPECT_EQ(wrld->Item(0)->Data(), nullptr);
    EXPECT_FALSE(wrld->Item(0)->HasChildren());
    ASSERT_NE(ObjectOf(wrld->Item(1)), nullptr);
    // Lonely made no object, so the current one is that of the unnamed world.
    EXPECT_EQ(loaded.form().CurObj, ObjectOf(wrld->Item(1)));
    EXPECT_EQ(RawOf(ObjectOf(wrld->Item(1))),
              Slice(loaded.bytes, WorldGroupStart + 20 + lonely.size(), unnamed.size() + children.size()));
}

// Each case breaks one condition for the object. The node and its cell group must still appear,
// since they do not depend on the object.
TEST(LoadWorldspaceGroup, NoWorldObjectUnlessAllOfTheWorldLiesRightThereInTheGroupAndTheFile) {
    struct Case {
        const char* what;
        Bytes contents;         // of the WRLD group
        std::uint32_t groupSize;  // 0: the group's own size
    };
    const Bytes world = Record("WRLD", Edid("Wrld"));  // 32 bytes: words stay aligned
    const Bytes children = WorldChildren(1, Zeros(12));
    Bytes tooSmall = children;
    // The size field lies at byte 4, behind the tag, and counts the header too; 12 is less than
    // the 20 bytes a header needs.
    PutU32(tooSmall, 4, 12);
    Bytes pastGroup = children;
    PutU32(pastGroup, 4, 1000);
    // The last two cases part the two limits. With 2000 zeros behind it, a children group of 1000
    // bytes fits the file but not the group of 84. With a group size of 0x7FFF0000 it fits the
    // group but not the file.
    const Case cases[] = {
        {"a record between world and children", world + Record("ROAD", Zeros(4)) + children, 0},
        {"children smaller than a header", world + tooSmall, 0},
        {"children reaching past the WRLD group", world + pastGroup + Zeros(2000), 20 + 32 + 32},
        {"children reaching past the file", world + pastGroup, 0x7FFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes group = Group("WRLD", c.contents);
        // Changes just the stated size; the bytes stay, so contents beyond a smaller size lie
        // behind the group.
        if (c.groupSize != 0) PutU32(group, 4, c.groupSize);
        Loaded loaded(HeaderRecord() + group);
        const TTreeNode* wrld = WorldGroupNode(loaded);
        ASSERT_EQ(ChildTexts(wrld), std::vector<std::string>{"Wrld"});
        EXPECT_EQ(wrld->Item(0)->Data(), nullptr);
        EXPECT_EQ(loaded.form().Records.Count(), 0u);
        EXPECT_EQ(ChildTexts(wrld->Item(0)), std::vector<std::string>{CellGroup(1)});
    }
}

TEST(LoadWorldspaceGroup, ChildrenBeforeAnyWorldGetNoObject) {
    Loaded loaded(HeaderRecord() +
                  Group("WRLD", WorldChildren(1, {}) + Record("WRLD", Edid("After")) + WorldChildren(2, {})));
    const TTreeNode* wrld = WorldGroupNode(loaded);
    ASSERT_EQ(ChildTexts(wrld), std::vector<std::string>{"After"});
    EXPECT_EQ(loaded.form().Records.Count(), 1u);
    // The skipped 40 bytes are the WRLD group's header and the empty first children group, which
    // is a bare header of 20 bytes.
    EXPECT_EQ(RawOf(ObjectOf(wrld->Item(0))),
              Slice(loaded.bytes, WorldGroupStart + 40, loaded.bytes.size() - WorldGroupStart - 40));
}

TEST(LoadWorldspaceGroup, ScanEndsAtAWorldOrHeaderCrossingTheGroupsEnd) {
    struct Case {
        const char* what;
        Bytes contents;
        std::vector<std::string> worlds;
    };
    Bytes longWorld = Record("WRLD", Edid("Long"));
    // More than 400 bytes follow the group, so the file is long enough for this record and just
    // the group's end can rule it out.
    PutU32(longWorld, 4, 400);  // reaches into what follows the group
    const Case cases[] = {
        {"a world record longer than the group", Record("WRLD", Edid("First")) + Zeros(2) + longWorld, {"First"}},
        {"a group header cut by the group's end",
         Record("WRLD", Edid("Cut")) + Chars("GRUP") + U32(40) + Chars("x"),
         {"Cut"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What follows would give a world node or a cell-group node if it were read.
        Loaded loaded(HeaderRecord() + Group("WRLD", c.contents) + Record("WRLD", Edid("Outside")) +
                      WorldChildren(1, Zeros(400)));
        const TTreeNode* wrld = WorldGroupNode(loaded);
        EXPECT_EQ(ChildTexts(wrld), c.worlds);
        // The cut header has 9 of its 20 bytes inside the group. Completing it from the bytes
        // behind would add a cell group node here.
        EXPECT_FALSE(wrld->Item(0)->HasChildren());
        EXPECT_EQ(loaded.form().Records.Count(), 0u);
    }
}
