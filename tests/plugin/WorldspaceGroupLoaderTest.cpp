#include "LoaderTestSupport.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tags.h"

using namespace plugin_builder;

namespace {
std::int32_t SizeOf(const Bytes& group) { return static_cast<std::int32_t>(MakeUInt32LE(&group[4])); }
std::string CellGroup(int type) { return "CELL: X,Y  | H: " + std::to_string(type); }
}  // namespace

TEST(LoadWorldspaceGroup, EachWorldGetsItsOwnObjectWithItsChildrenAndCellGroupNodes) {
    // Every record in the first world's children is a multiple of 4 bytes long, so the words
    // meet every nested header and the second worldspace.
    const Bytes world1 = Record("WRLD", Edid("Tamriel"));
    const Bytes children1 = WorldChildren(
        0x3C, ExteriorBlock(0, 0, ExteriorSubBlock(0, 0, Cell(Edid("Cel01")) +
                                                      CellChildren(2, TemporaryChildren(2, Record("LAND", Zeros(8)))))));
    const Bytes world2 = Record("WRLD", Edid("Oblivion"));
    const Bytes children2 = WorldChildren(0x3D, ExteriorBlock(1, 1, {}));
    const Bytes group = Group("WRLD", world1 + children1 + world2 + children2);
    // The empty group after it must not show as a cell group of the last world.
    DirectGroupLoad load(HeaderRecord(), group, Group("WATR", {}));
    TForm1& form = load.form();
    form.BytesLoaded = 500;
    form.LoadPercent = 7;

    form.LoadWorldspaceGroup(load.stream, SizeOf(group));

    EXPECT_EQ(form.StatusBar1->SimpleText(), "Load [WorldSpace], Just wait ... 7 % loaded.");
    ASSERT_EQ(ChildTexts(form.FileNode), std::vector<std::string>{"WRLD-Group"});
    const TTreeNode* wrld = form.FileNode->Item(0);
    EXPECT_EQ(wrld->Data(), nullptr);
    ASSERT_EQ(ChildTexts(wrld), (std::vector<std::string>{"Tamriel", "Oblivion"}));
    EXPECT_EQ(ChildTexts(wrld->Item(0)),
              (std::vector<std::string>{CellGroup(1), CellGroup(4), CellGroup(5), CellGroup(6), CellGroup(9)}));
    EXPECT_EQ(ChildTexts(wrld->Item(1)), (std::vector<std::string>{CellGroup(1), CellGroup(4)}));

    const Bytes* records[] = {&world1, &world2};
    const Bytes* childGroups[] = {&children1, &children2};
    std::size_t at = load.groupStart + 20;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const IObj* object = ObjectOf(wrld->Item(i));
        ASSERT_NE(object, nullptr);
        const std::size_t w = records[i]->size() - 20;
        const std::size_t g = childGroups[i]->size();
        EXPECT_EQ(static_cast<std::size_t>(object->GetSize()) + 20, 20 + w + g);
        EXPECT_EQ(RawOf(object), Slice(load.bytes, at, 20 + w + g));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(object->Raw.get() + 20 + w), 4), "GRUP");
        EXPECT_EQ(object->GetOffset(), 500);
        EXPECT_EQ(std::string(object->Type, 4), "WRLD");
        EXPECT_EQ(object->SourceFile, load.file.Path());
        EXPECT_EQ(wrld->Item(i)->Item(0)->Data(), nullptr);
        at += 20 + w + g;
    }
    EXPECT_EQ(form.CurObj, ObjectOf(wrld->Item(1)));
    EXPECT_EQ(form.WorldNode, wrld->Item(1));
    EXPECT_EQ(form.BytesLoaded, 500 + SizeOf(group));
    EXPECT_EQ(load.stream.Position(), form.GroupEnd);
}

TEST(LoadWorldspaceGroup, WorldsWithoutFollowingChildrenOrWithoutEditorIdsKeepTheirPlace) {
    const Bytes lonely = Record("WRLD", Edid("Lonely"));
    const Bytes unnamed = Record("WRLD", Subrecord("FULL", Text("Shown name")) + Edid("Late"));
    const Bytes children = WorldChildren(7, {});
    const Bytes group = Group("WRLD", lonely + unnamed + children);
    DirectGroupLoad load(HeaderRecord(), group);
    load.form().LoadWorldspaceGroup(load.stream, SizeOf(group));

    const TTreeNode* wrld = load.form().FileNode->Item(0);
    ASSERT_EQ(ChildTexts(wrld), (std::vector<std::string>{"Lonely", ""}));
    EXPECT_EQ(wrld->Item(0)->Data(), nullptr);
    EXPECT_FALSE(wrld->Item(0)->HasChildren());
    ASSERT_NE(ObjectOf(wrld->Item(1)), nullptr);
    EXPECT_EQ(RawOf(ObjectOf(wrld->Item(1))), Slice(load.bytes, load.groupStart + 20 + lonely.size(), unnamed.size() + children.size()));
}

TEST(LoadWorldspaceGroup, NoWorldObjectUnlessAllOfTheWorldLiesRightThereInTheGroupAndTheFile) {
    struct Case {
        const char* what;
        Bytes contents;         // of the WRLD group
        std::uint32_t groupSize;  // 0: the group's own size
    };
    const Bytes world = Record("WRLD", Edid("Wrld"));  // 32 bytes: words stay aligned
    const Bytes children = WorldChildren(1, Zeros(12));
    Bytes tooSmall = children;
    PutU32(tooSmall, 4, 12);
    Bytes pastGroup = children;
    PutU32(pastGroup, 4, 1000);
    const Case cases[] = {
        {"a record between world and children", world + Record("ROAD", Zeros(4)) + children, 0},
        {"children smaller than a header", world + tooSmall, 0},
        {"children reaching past the WRLD group", world + pastGroup + Zeros(2000), 20 + 32 + 32},
        {"children reaching past the file", world + pastGroup, 0x7FFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes group = Group("WRLD", c.contents);
        if (c.groupSize != 0) PutU32(group, 4, c.groupSize);
        DirectGroupLoad load(HeaderRecord(), group);
        load.form().LoadWorldspaceGroup(load.stream, SizeOf(group));
        const TTreeNode* wrld = load.form().FileNode->Item(0);
        ASSERT_EQ(ChildTexts(wrld), std::vector<std::string>{"Wrld"});
        EXPECT_EQ(wrld->Item(0)->Data(), nullptr);
        EXPECT_EQ(load.form().Records.Count(), 0u);
        EXPECT_EQ(ChildTexts(wrld->Item(0)), std::vector<std::string>{CellGroup(1)});
    }
}

TEST(LoadWorldspaceGroup, ChildrenBeforeAnyWorldGetNoObject) {
    const Bytes group = Group("WRLD", WorldChildren(1, {}) + Record("WRLD", Edid("After")) + WorldChildren(2, {}));
    DirectGroupLoad load(HeaderRecord(), group);
    load.form().LoadWorldspaceGroup(load.stream, SizeOf(group));
    const TTreeNode* wrld = load.form().FileNode->Item(0);
    ASSERT_EQ(ChildTexts(wrld), std::vector<std::string>{"After"});
    EXPECT_EQ(load.form().Records.Count(), 1u);
    EXPECT_EQ(RawOf(ObjectOf(wrld->Item(0))), Slice(load.bytes, load.groupStart + 40, load.bytes.size() - load.groupStart - 40));
}

TEST(LoadWorldspaceGroup, ScanEndsAtAWorldOrHeaderCrossingTheGroupsEnd) {
    struct Case {
        const char* what;
        Bytes contents;
        std::vector<std::string> worlds;
    };
    Bytes longWorld = Record("WRLD", Edid("Long"));
    PutU32(longWorld, 4, 400);  // reaches into what follows the group
    const Case cases[] = {
        {"a world record longer than the group", Record("WRLD", Edid("First")) + Zeros(2) + longWorld, {"First"}},
        {"a group header cut by the group's end", Record("WRLD", Edid("Cut")) + Tag("GRUP") + U32(40) + Tag("x"), {"Cut"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes group = Group("WRLD", c.contents);
        // What follows would give a world node or a cell-group node if it were read.
        DirectGroupLoad load(HeaderRecord(), group, Record("WRLD", Edid("Outside")) + WorldChildren(1, Zeros(400)));
        load.form().LoadWorldspaceGroup(load.stream, SizeOf(group));
        const TTreeNode* wrld = load.form().FileNode->Item(0);
        EXPECT_EQ(ChildTexts(wrld), c.worlds);
        EXPECT_FALSE(wrld->Item(0)->HasChildren());
        EXPECT_EQ(load.form().Records.Count(), 0u);
        EXPECT_EQ(load.stream.Position(), load.form().GroupEnd);
    }
}
