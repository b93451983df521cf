#include "LoaderTestSupport.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tag.h"

using namespace plugin_builder;

namespace {
const TTreeNode* FirstGroupNode(Loaded& loaded) { return loaded.fileNode()->Item(0); }
}  // namespace

TEST(LoadTypedGroup, ThreeRecordsGetNodesInFileOrderWithCopiesAndRunningOffsets) {
    const Bytes records[] = {Record("BOOK", Edid("BookOne") + Subrecord("FULL", Text("One"))),
                             Record("BOOK", Edid("BookTwo")),
                             Record("BOOK", Edid("BookThree") + Subrecord("DATA", Zeros(13)))};
    const Bytes header = HeaderRecord();
    const Bytes group = Group("BOOK", records[0] + records[1] + records[2]);
    const Bytes after = Record("MISC", Edid("After"));
    Loaded loaded(header + group + Group("MISC", after));
    TForm1& form = loaded.form();

    const int percent = static_cast<int>(HeaderDataSize() * (100.0 / static_cast<double>(loaded.bytes.size())));
    EXPECT_EQ(loaded.log.texts.front(), "Load [BOOK]   " + std::to_string(percent) + " % loaded.");
    ASSERT_EQ(ChildTexts(loaded.fileNode()), (std::vector<std::string>{"BOOK-Group", "MISC-Group"}));
    const TTreeNode* book = FirstGroupNode(loaded);
    EXPECT_EQ(book->Data(), nullptr);
    EXPECT_EQ(ChildTexts(book), (std::vector<std::string>{"BookOne", "BookTwo", "BookThree"}));
    std::int32_t offset = HeaderDataSize();
    std::size_t at = header.size() + 20;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const IObj* object = ObjectOf(book->Item(i));
        ASSERT_NE(object, nullptr);
        offset += static_cast<std::int32_t>(records[i].size());
        EXPECT_EQ(object->GetSize() + 20, static_cast<std::int32_t>(records[i].size()));
        EXPECT_EQ(object->GetOffset(), offset);
        EXPECT_EQ(std::string(object->Type, 4), "BOOK");
        EXPECT_EQ(object->SourceFile, loaded.file.Path());
        EXPECT_EQ(RawOf(object), Slice(loaded.bytes, at, records[i].size()));
        at += records[i].size();
    }
    // The group counts its header at its end: the next group's offsets go on from its whole size.
    const IObj* next = ObjectOf(loaded.fileNode()->Item(1)->Item(0));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetOffset(), HeaderDataSize() + static_cast<std::int32_t>(group.size() + after.size()));
    EXPECT_EQ(form.CurObj, next);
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
        {"unterminated", Subrecord("EDID", Chars("NoNul")), "NoNul"},
        {"text stops at the first NUL", Subrecord("EDID", Chars("Ab") + Bytes{0} + Chars("cd") + Bytes{0}), "Ab"},
        {"longer than TagBuf", Edid(longId) + Subrecord("FULL", Text("x")), longId},
        {"lowercase edid", Subrecord("edid", Text("Low")), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes first = Record("MISC", c.data);
        const Bytes second = Record("MISC", Edid("Next"));
        Loaded loaded(HeaderRecord() + Group("MISC", first + second));
        const TTreeNode* group = FirstGroupNode(loaded);
        ASSERT_EQ(ChildTexts(group), (std::vector<std::string>{c.text, "Next"}));
        ASSERT_NE(ObjectOf(group->Item(0)), nullptr);
        EXPECT_EQ(RawOf(ObjectOf(group->Item(0))), std::vector<std::uint8_t>(first.begin(), first.end()));
    }
}

TEST(LoadTypedGroup, AnEmptyGroupAddsItsNodeAndTwentyBytes) {
    // The next group's label equals the type: read as a word it would be taken for a record.
    const Bytes other = Record("ACTI", Edid("Other"));
    Loaded loaded(HeaderRecord() + Group("ACTI", {}) + Group("ACTI", other));
    ASSERT_EQ(ChildTexts(loaded.fileNode()), (std::vector<std::string>{"ACTI-Group", "ACTI-Group"}));
    EXPECT_FALSE(FirstGroupNode(loaded)->HasChildren());
    const IObj* next = ObjectOf(loaded.fileNode()->Item(1)->Item(0));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetOffset(), HeaderDataSize() + 20 + static_cast<std::int32_t>(other.size()));
}

TEST(LoadTypedGroup, ReadsNothingOfTheGroupThatFollows) {
    // Without a bound the scan reads 16 + 6 bytes past the group: the next group's label and its
    // first record would be taken for records of this group.
    const Bytes own = Record("STAT", Edid("Own"));
    const Bytes next = Group("STAT", Record("STAT", Edid("NextGroup")));
    Loaded loaded(HeaderRecord() + Group("STAT", own) + next);
    EXPECT_EQ(ChildTexts(FirstGroupNode(loaded)), std::vector<std::string>{"Own"});
    EXPECT_EQ(loaded.form().Records.Count(), 2u);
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
        Loaded loaded(HeaderRecord() + group + Zeros(64));
        EXPECT_EQ(ChildTexts(FirstGroupNode(loaded)), std::vector<std::string>{"Good"});
        EXPECT_EQ(loaded.form().Records.Count(), 1u);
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
    Loaded loaded(HeaderRecord() + Group("CELL", contents));
    EXPECT_EQ(ChildTexts(FirstGroupNode(loaded)), (std::vector<std::string>{"CellA", "CellB"}));
}

TEST(LoadTypedGroup, WithoutAFileNodeTheGroupNodeIsAtTheTop) {
    Loaded loaded(Group("DOOR", Record("DOOR", Edid("Gate"))));
    ASSERT_EQ(TopTexts(loaded.form()), std::vector<std::string>{"DOOR-Group"});
    EXPECT_EQ(ChildTexts(loaded.form().TreeView1->Items()->TopItem(0)), std::vector<std::string>{"Gate"});
}
