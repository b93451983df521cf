#include "LoaderTestSupport.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tags.h"

using namespace plugin_builder;

TEST(LoadTypedGroup, ThreeRecordsGetNodesInFileOrderWithCopiesAndRunningOffsets) {
    const Bytes records[] = {Record("BOOK", Edid("BookOne") + Subrecord("FULL", Text("One"))),
                             Record("BOOK", Edid("BookTwo")),
                             Record("BOOK", Edid("BookThree") + Subrecord("DATA", Zeros(13)))};
    const Bytes header = HeaderRecord();
    DirectGroupLoad load(header, Group("BOOK", records[0] + records[1] + records[2]), Group("MISC", {}));
    TForm1& form = load.form();
    form.BytesLoaded = 1234;
    const auto groupSize = static_cast<std::int32_t>(load.bytes.size() - header.size() - 20);

    form.LoadTypedGroup(load.stream, "BOOK", groupSize);

    EXPECT_EQ(form.StatusBar1->SimpleText(), "Load [BOOK]   0 % loaded.");
    ASSERT_EQ(ChildTexts(form.FileNode), std::vector<std::string>{"BOOK-Group"});
    const TTreeNode* group = form.FileNode->Item(0);
    EXPECT_EQ(group->Data(), nullptr);
    EXPECT_EQ(ChildTexts(group), (std::vector<std::string>{"BookOne", "BookTwo", "BookThree"}));
    std::int32_t offset = 1234;
    std::size_t at = header.size() + 20;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const IObj* object = ObjectOf(group->Item(i));
        ASSERT_NE(object, nullptr);
        offset += static_cast<std::int32_t>(records[i].size());
        EXPECT_EQ(object->GetSize() + 20, static_cast<std::int32_t>(records[i].size()));
        EXPECT_EQ(object->GetOffset(), offset);
        EXPECT_EQ(std::string(object->Type, 4), "BOOK");
        EXPECT_EQ(object->SourceFile, load.file.Path());
        EXPECT_EQ(RawOf(object), Slice(load.bytes, at, records[i].size()));
        at += records[i].size();
    }
    EXPECT_EQ(form.CurObj, ObjectOf(group->Item(2)));
    EXPECT_EQ(form.RecordNode, group->Item(2));
    EXPECT_EQ(form.BytesLoaded, 1234 + groupSize);
    EXPECT_EQ(load.stream.Position(), form.GroupEnd);
}

TEST(LoadTypedGroup, EditorIdsTakeTheirTextFromTheFirstSubrecordOnly) {
    const std::string longId(300, 'L');
    struct Case {
        const char* what;
        Bytes data;
        std::string text;
    };
    const Case cases[] = {
        {"no EDID first", Subrecord("FULL", Text("Name")) + Edid("Later"), ""},
        {"no subrecords at all", {}, ""},
        {"empty EDID", Subrecord("EDID", {}), ""},
        {"only a NUL", Edid(""), ""},
        {"unterminated", Subrecord("EDID", Tag("NoNul")), "NoNul"},
        {"text stops at the first NUL", Subrecord("EDID", Tag("Ab") + Bytes{0} + Tag("cd") + Bytes{0}), "Ab"},
        {"longer than TagBuf", Edid(longId) + Subrecord("FULL", Text("x")), longId},
        {"lowercase edid", Subrecord("edid", Text("Low")), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes first = Record("MISC", c.data);
        const Bytes second = Record("MISC", Edid("Next"));
        DirectGroupLoad load(HeaderRecord(), Group("MISC", first + second));
        load.form().LoadTypedGroup(load.stream, "MISC", static_cast<std::int32_t>(20 + first.size() + second.size()));
        const TTreeNode* group = load.form().FileNode->Item(0);
        ASSERT_EQ(ChildTexts(group), (std::vector<std::string>{c.text, "Next"}));
        ASSERT_NE(ObjectOf(group->Item(0)), nullptr);
        EXPECT_EQ(RawOf(ObjectOf(group->Item(0))), std::vector<std::uint8_t>(first.begin(), first.end()));
    }
}

TEST(LoadTypedGroup, EmptyAndNonPositiveGroupsAddTheNodeAndTwentyBytes) {
    struct Case {
        std::int32_t groupSize;
        std::vector<std::string> records;
    };
    // The next group's label equals the type: read as a word it would be taken for a record.
    const Case cases[] = {{20, {}}, {0, {}}, {-5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groupSize);
        DirectGroupLoad load(HeaderRecord(), Group("ACTI", {}), Group("ACTI", Record("ACTI", Edid("Other"))));
        load.form().BytesLoaded = 18;
        load.form().LoadTypedGroup(load.stream, "ACTI", c.groupSize);
        ASSERT_EQ(ChildTexts(load.form().FileNode), std::vector<std::string>{"ACTI-Group"});
        EXPECT_EQ(ChildTexts(load.form().FileNode->Item(0)), c.records);
        EXPECT_EQ(load.form().BytesLoaded, 38);
        EXPECT_EQ(load.stream.Position(), load.form().GroupEnd);
    }
}

TEST(LoadTypedGroup, ReadsNothingOfTheGroupThatFollows) {
    // Without a bound the scan reads 16 + 6 bytes past the group: the next group's label and its
    // first record would be taken for records of this group.
    const Bytes own = Record("STAT", Edid("Own"));
    const Bytes next = Group("STAT", Record("STAT", Edid("NextGroup")));
    DirectGroupLoad load(HeaderRecord(), Group("STAT", own), next);
    load.form().LoadTypedGroup(load.stream, "STAT", static_cast<std::int32_t>(20 + own.size()));
    EXPECT_EQ(ChildTexts(load.form().FileNode->Item(0)), std::vector<std::string>{"Own"});
    EXPECT_EQ(load.form().Records.Count(), 1u);
}

TEST(LoadTypedGroup, RecordsReachingPastTheGroupOrTheFileAreNotLoaded) {
    struct Case {
        const char* what;
        std::uint32_t declaredSize;
        bool groupCoversIt;  // the group's own size claims the bytes
    };
    const Case cases[] = {
        {"past the group, inside the file", 40, false},
        {"past the file", 1000, true},
        {"beyond any allocation", 0xFFFFFFF0u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes good = Record("CLOT", Edid("Good"));
        Bytes bad = Record("CLOT", Edid("Bad"));
        PutU32(bad, 4, c.declaredSize);
        Bytes group = Group("CLOT", good + bad);
        const std::int64_t groupSize = c.groupCoversIt ? 20 + good.size() + 20 + c.declaredSize : group.size();
        PutU32(group, 4, static_cast<std::uint32_t>(std::min<std::int64_t>(groupSize, 0x7FFFFFFF)));
        DirectGroupLoad load(HeaderRecord(), group, Zeros(64));
        load.form().GroupEnd = 0x7FFFFFFF;
        load.form().LoadTypedGroup(load.stream, "CLOT", static_cast<std::int32_t>(std::min<std::int64_t>(groupSize, 0x7FFFFFFF)));
        EXPECT_EQ(ChildTexts(load.form().FileNode->Item(0)), std::vector<std::string>{"Good"});
        EXPECT_EQ(load.form().Records.Count(), 1u);
    }
}

TEST(LoadTypedGroup, CellGroupsFindOnlyCellsWhoseTagFallsOnAWord) {
    // A block of 20 + 20 bytes before the sub-block keeps the words aligned; an odd-sized record
    // before the last cell puts it off the words.
    const Bytes cellA = Cell(Edid("CellA"));  // 20 + 12 bytes
    const Bytes cellB = Cell(Edid("CellB"));
    const Bytes odd = Record("PGRD", Zeros(3));
    const Bytes cellC = Cell(Edid("CellC"));
    const Bytes contents = InteriorBlock(0, InteriorSubBlock(0, cellA + CellChildren(1, {}) + cellB)) + odd + cellC;
    DirectGroupLoad load(HeaderRecord(), Group("CELL", contents));
    load.form().LoadTypedGroup(load.stream, "CELL", static_cast<std::int32_t>(20 + contents.size()));
    EXPECT_EQ(ChildTexts(load.form().FileNode->Item(0)), (std::vector<std::string>{"CellA", "CellB"}));
    EXPECT_EQ(load.stream.Position(), load.form().GroupEnd);
}

TEST(LoadTypedGroup, WithoutAFileNodeTheGroupNodeIsAtTheTop) {
    DirectGroupLoad load({}, Group("DOOR", Record("DOOR", Edid("Gate"))));
    load.form().TreeView1->Items()->Clear();
    load.form().FileNode = nullptr;
    load.form().LoadTypedGroup(load.stream, "DOOR", static_cast<std::int32_t>(load.bytes.size()));
    ASSERT_EQ(TopTexts(load.form()), std::vector<std::string>{"DOOR-Group"});
    EXPECT_EQ(ChildTexts(load.form().TreeView1->Items()->TopItem(0)), std::vector<std::string>{"Gate"});
}
