#include "LoaderTestSupport.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tag.h"
#include "messages/ErrorText.h"
#include "platform/FileContents.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

using namespace plugin_builder;

namespace {

const std::string Complete = "Load complete!   -   100%";

}  // namespace

TEST(LoadPluginFile, AHeaderAloneGivesTheFileNodeAndCompletion) {
    Loaded loaded(HeaderRecord(Subrecord("CNAM", Text("author"))));
    ASSERT_EQ(TopTexts(loaded.form()), std::vector<std::string>{loaded.file.Path()});
    EXPECT_FALSE(loaded.fileNode()->HasChildren());
    EXPECT_EQ(loaded.form().StatusBar1->SimpleText(), Complete);
    EXPECT_EQ(loaded.form().FileName, loaded.file.Path());
}

TEST(LoadPluginFile, ListedLabelsAreLoadedAndOthersPassedOver) {
    struct Case {
        Bytes label;
        bool listed;
    };
    const Case cases[] = {
        {Chars("SNDG"), true},
        {Chars("PGPD"), true},
        {Chars("NPC_"), true},
        {Chars("WATR"), true},
        {Chars("PGRD"), false},
        {Chars("acti"), false},
        {Chars("ACT") + Bytes{0}, false},
        {Chars("ACTX"), false},
        {Chars("JUNK"), false},
        {Chars("Zzzz"), false},
        {Bytes{0xC1, 'C', 'T', 'I'}, false},
        {Chars("0ACT"), false},
    };
    for (const Case& c : cases) {
        const std::string label(c.label.begin(), c.label.end());
        SCOPED_TRACE(label);
        Bytes group = Group("XXXX", Record(label, Edid("Inside")));
        std::copy(c.label.begin(), c.label.end(), group.begin() + 8);
        Loaded loaded(HeaderRecord() + group + Group("MISC", Record("MISC", Edid("After"))));
        const TTreeNode* file = loaded.fileNode();
        std::vector<std::string> groups = {"MISC-Group"};
        if (c.listed) groups.insert(groups.begin(), label + "-Group");
        ASSERT_EQ(ChildTexts(file), groups);
        if (c.listed) {
            EXPECT_EQ(ChildTexts(file->Item(0)), std::vector<std::string>{"Inside"});
        }
        EXPECT_EQ(ChildTexts(file->Item(c.listed ? 1 : 0)), std::vector<std::string>{"After"});
    }
}

TEST(LoadPluginFile, OffsetsAndProgressFollowTheBytesAccountedFor) {
    const Bytes header = HeaderRecord();  // data size 18
    const Bytes skipped = Group("JUNK", Zeros(60));
    const Bytes acti = Group("ACTI", Record("ACTI", Edid("Act")));
    const Bytes book = Group("BOOK", Record("BOOK", Edid("Book")));
    const Bytes bytes = header + skipped + acti + book;
    Loaded loaded(bytes);
    FormHarness& harness = loaded.harness;
    const std::vector<std::string>& texts = loaded.log.texts;

    const double perByte = 100.0 / static_cast<double>(bytes.size());
    const auto percentAt = [&](std::size_t accounted) { return std::to_string(static_cast<int>(accounted * perByte)); };
    EXPECT_EQ(texts, (std::vector<std::string>{"Load [ACTI]   " + percentAt(18) + " % loaded.",
                                                    "Load [BOOK]   " + percentAt(18 + acti.size()) + " % loaded.",
                                                    Complete}));
    const TTreeNode* fileNode = harness.form->TreeView1->Items()->TopItem(0);
    // A group passed over adds nothing to the offsets.
    EXPECT_EQ(ObjectOf(fileNode->Item(0)->Item(0))->GetOffset(), static_cast<std::int32_t>(18 + acti.size() - 20));
    EXPECT_EQ(ObjectOf(fileNode->Item(1)->Item(0))->GetOffset(), static_cast<std::int32_t>(18 + acti.size() + book.size() - 20));
    // The running state is cleared for the next load.
    EXPECT_EQ(harness.form->FileNode, nullptr);
    EXPECT_EQ(harness.form->GroupNode, nullptr);
    EXPECT_EQ(harness.form->RecordNode, nullptr);
    EXPECT_EQ(harness.form->BytesLoaded, 0);
    EXPECT_EQ(harness.form->GroupEnd, 0);
    EXPECT_EQ(harness.form->LoadPercent, 0);
    EXPECT_EQ(harness.form->PercentPerByte, 0.0);
    EXPECT_EQ(harness.form->FileSize, static_cast<double>(bytes.size()));
}

TEST(LoadPluginFile, OpeningTheSameFileTwiceGivesTwoIndependentFileNodes) {
    Loaded loaded(HeaderRecord() + Group("BOOK", Record("BOOK", Edid("B1")) + Record("BOOK", Edid("B2"))));
    loaded.harness.Open(loaded.file.Path());
    const TTreeNodes* items = loaded.form().TreeView1->Items();
    ASSERT_EQ(TopTexts(loaded.form()), (std::vector<std::string>{loaded.file.Path(), loaded.file.Path()}));
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(ChildTexts(items->TopItem(i)), std::vector<std::string>{"BOOK-Group"});
        EXPECT_EQ(ChildTexts(items->TopItem(i)->Item(0)), (std::vector<std::string>{"B1", "B2"}));
    }
    const IObj* first = ObjectOf(items->TopItem(0)->Item(0)->Item(0));
    const IObj* second = ObjectOf(items->TopItem(1)->Item(0)->Item(0));
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetOffset(), second->GetOffset());
    EXPECT_EQ(RawOf(first), RawOf(second));
}

TEST(LoadPluginFile, AFileThatCannotBeOpenedIsReportedAndAddsNothing) {
    TempFile folder(Bytes{});
    const std::string paths[] = {folder.Folder() + "/missing.esp", folder.Folder()};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        FormHarness harness;
        harness.Open(path);
        const std::string status = harness.form->StatusBar1->SimpleText();
        const std::string prefix = "Cannot open " + path + ": ";
        EXPECT_EQ(status.substr(0, prefix.size()), prefix);
        EXPECT_GT(status.size(), prefix.size());  // the system's reason follows
        EXPECT_EQ(harness.form->TreeView1->Items()->Count(), 0);
    }
}

TEST(LoadPluginFile, AnEmptyFileCompletesWithoutAFileNode) {
    Loaded loaded(Bytes{});
    EXPECT_EQ(loaded.form().TreeView1->Items()->Count(), 0);
    EXPECT_EQ(loaded.form().StatusBar1->SimpleText(), Complete);
    EXPECT_EQ(loaded.form().LoadPercent, 0);
}

TEST(LoadPluginFile, CancellingTheDialogReadsNothing) {
    FormHarness harness;
    harness.form->StatusBar1->SetSimpleText("before");
    harness.platform.Answer(std::nullopt);
    harness.form->BopenFileA->Click();
    EXPECT_EQ(harness.form->StatusBar1->SimpleText(), "before");
    EXPECT_EQ(harness.form->TreeView1->Items()->Count(), 0);
    ASSERT_EQ(harness.platform.Asked().size(), 1u);
    EXPECT_FALSE(harness.platform.Asked()[0].Save);
}

TEST(LoadPluginFile, GroupSizesBelowAHeaderArePassedOverWordByWord) {
    const std::uint32_t sizes[] = {0, 4, 8, 12, 16, 19, 0xFFFFFFFF, 0x80000000, 0xFFFFFFEC};
    for (const std::uint32_t size : sizes) {
        SCOPED_TRACE(size);
        Loaded loaded(HeaderRecord() + Chars("GRUP") + U32(size) + Chars("BOOK") + U32(0) +
                      Group("BOOK", Record("BOOK", Edid("Found"))));
        const TTreeNode* file = loaded.fileNode();
        ASSERT_EQ(ChildTexts(file), std::vector<std::string>{"BOOK-Group"});
        EXPECT_EQ(ChildTexts(file->Item(0)), std::vector<std::string>{"Found"});
        EXPECT_EQ(loaded.form().StatusBar1->SimpleText(), Complete);
    }
}

TEST(LoadPluginFile, TheWalkGoesOnAtEachGroupsOwnEnd) {
    struct Case {
        const char* what;
        Bytes groups;
        std::vector<std::string> nodes;
    };
    // The nested groups are labelled with a form ID whose bytes read "BOOK": walked again as
    // top-level words they would pass for a BOOK group.
    const Case cases[] = {
        {"an empty listed group shows once",
         Group("ACTI", {}) + Group("MISC", Record("MISC", Edid("M"))),
         {"ACTI-Group", "MISC-Group"}},
        {"an empty nested group ending the WRLD group does not hide the next group",
         Group("WRLD", Record("WRLD", Edid("W")) + WorldChildren(1, NestedGroup(Tag("BOOK").Value(), 4, {}))) +
             Group("BOOK", Record("BOOK", Edid("B"))),
         {"WRLD-Group", "BOOK-Group"}},
        {"an empty nested group ending the CELL group does not hide the next group",
         Group("CELL", Cell(Edid("C")) + CellChildren(Tag("BOOK").Value(), {})) +
             Group("BOOK", Record("BOOK", Edid("B"))),
         {"CELL-Group", "BOOK-Group"}},
        {"an unlisted group", Group("JUNK", Zeros(8)) + Group("BOOK", Record("BOOK", Edid("B"))), {"BOOK-Group"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded loaded(HeaderRecord() + c.groups);
        EXPECT_EQ(ChildTexts(loaded.fileNode()), c.nodes);
        const TTreeNode* last = loaded.fileNode()->GetLastChild();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->Count(), 1);
    }
}

// A plugin that names many masters, as merged and patch plugins do, has a header record of 1000
// bytes and more; it is recognised like any other that lies inside the file.
TEST(LoadPluginFile, LargeHeaderInsideTheFileIsRecognised) {
    Bytes masters;
    for (int i = 0; i < 40; ++i)
        masters += Subrecord("MAST", Text("Master number " + std::to_string(i) + ".esm")) + Subrecord("DATA", Zeros(8));
    const Bytes header = HeaderRecord(masters);
    const std::int32_t dataSize = static_cast<std::int32_t>(header.size()) - 20;
    ASSERT_GE(dataSize, 1000);
    const Bytes record = Record("BOOK", Edid("Inside"));
    Loaded loaded(header + Group("BOOK", record));
    ASSERT_EQ(TopTexts(loaded.form()), std::vector<std::string>{loaded.file.Path()});
    ASSERT_EQ(ChildTexts(loaded.fileNode()), std::vector<std::string>{"BOOK-Group"});
    const TTreeNode* book = loaded.fileNode()->Item(0)->Item(0);
    EXPECT_EQ(book->Text(), "Inside");
    EXPECT_EQ(static_cast<const IObj*>(book->Data())->GetOffset(), dataSize + static_cast<std::int32_t>(record.size()));

    Loaded alone(header);  // the header record ends where the file ends
    EXPECT_EQ(TopTexts(alone.form()), std::vector<std::string>{alone.file.Path()});
}

TEST(LoadPluginFile, WithoutARecognisedHeaderGroupNodesStandAtTheTop) {
    // 44 bytes, so that the group stands on a word of the walk.
    const Bytes wellFormed = HeaderRecord(Subrecord("CNAM", {}));
    Bytes pastTheEnd = wellFormed;
    PutU32(pastTheEnd, 4, 1000);  // the file ends before the record would
    Bytes belowAWord = wellFormed;
    PutU32(belowAWord, 4, 3);
    Bytes negative = wellFormed;
    PutU32(negative, 4, 0x80000010u);
    const Bytes headers[] = {
        pastTheEnd, belowAWord, negative,
        Record("TES3", Subrecord("HEDR", Zeros(14))),  // 40 bytes: the words meet the group
        Bytes{},
    };
    for (const Bytes& header : headers) {
        SCOPED_TRACE(testing::Message() << "header record of " << header.size() << " bytes, at " << &header - headers);
        Loaded loaded(header + Group("BOOK", Record("BOOK", Edid("Top"))));
        ASSERT_EQ(TopTexts(loaded.form()), std::vector<std::string>{"BOOK-Group"});
        EXPECT_EQ(ChildTexts(loaded.fileNode()), std::vector<std::string>{"Top"});
        EXPECT_EQ(loaded.form().StatusBar1->SimpleText(), Complete);
    }
}

// Another program cuts the file short or rewrites part of it while it loads, the moment the first
// group's progress shows; the file is large enough to be mapped. The bytes read past that moment
// are zeros or new bytes, not the file as opened: the load fails, names the file, and leaves
// nothing of it in the browser, while an earlier file's nodes stay.
TEST(LoadPluginFile, AFileChangedWhileItLoadsIsNotOpenedAndLeavesNoNode) {
    struct Case {
        const char* what;
        bool header;
        std::function<void(const std::string& path, std::size_t cut)> change;
    };
    const auto cutShort = [](const std::string& path, std::size_t cut) { std::filesystem::resize_file(path, cut); };
    const auto rewrite = [](const std::string& path, std::size_t cut) {
        const auto written = std::filesystem::last_write_time(path);
        std::FILE* file = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        const Bytes other = Group("BOOK", Record("BOOK", Edid("Forged")));
        std::fseek(file, static_cast<long>(cut), SEEK_SET);
        std::fwrite(other.data(), 1, other.size(), file);
        std::fclose(file);
        std::filesystem::last_write_time(path, written);  // as a tool that keeps a load order does
    };
    const Case cases[] = {
        {"cut short", true, cutShort},
        {"rewritten in place, its write time put back", true, rewrite},
        {"cut short, without a header record", false, cutShort},
    };
    Bytes misc;
    for (int i = 0; i < 24; ++i)
        misc += Record("MISC", Edid("Misc" + std::to_string(i)) + Subrecord("DATA", Zeros(60000)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes =
            (c.header ? HeaderRecord() : Bytes{}) + Group("BOOK", Record("BOOK", Edid("Book"))) + Group("MISC", misc);
        TempFile earlier(HeaderRecord() + Group("BOOK", Record("BOOK", Edid("Kept"))), "Earlier.esp");
        TempFile changing(bytes, "Changing.esp");
        const Expected<std::shared_ptr<const FileContents>, FileError> probe = FileContents::Open(changing.Path());
        ASSERT_TRUE(probe) << ErrorText(probe.Error());
        if (!(*probe)->IsMapped()) GTEST_SKIP() << "files are read into memory on this system";
        // Past the clock step of the file's times, so that the change gets a later change time.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

        FormHarness harness;
        harness.Open(earlier.Path());
        struct ChangeOnFirstGroup : TControlObserver {
            std::function<void()> change;
            void ControlChanged(TControl&) override {
                if (change) std::exchange(change, nullptr)();
            }
        } trigger;
        trigger.change = [&] { c.change(changing.Path(), bytes.size() / 2); };
        harness.form->StatusBar1->SetObserver(&trigger);
        harness.Open(changing.Path());
        harness.form->StatusBar1->SetObserver(nullptr);

        EXPECT_FALSE(trigger.change) << "the change was made during the load";
        EXPECT_EQ(harness.form->LastOutcome.kind, FormOutcomeKind::NotOpened);
        EXPECT_EQ(harness.form->StatusBar1->SimpleText(),
                  "Cannot open " + changing.Path() + ": changed on disk while it was read");
        ASSERT_EQ(TopTexts(*harness.form), std::vector<std::string>{earlier.Path()});
        const TTreeNode* kept = harness.form->TreeView1->Items()->TopItem(0);
        EXPECT_EQ(harness.form->TreeView1->Items()->Count(), 3);
        EXPECT_TRUE(harness.form->IsFileNode(kept));
        EXPECT_EQ(harness.form->FileRootNodes.size(), 1u);
        EXPECT_EQ(harness.form->FileNode, nullptr);
    }
}
