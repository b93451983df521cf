// "Merge" with the game-ready box: the sources are taken in the order they were opened, whatever
// the order of the drops; unchecked, the described merge; a failure writes nothing.
#include "BrowserTree.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace plugin_builder;

Bytes Frond(std::uint32_t price) {
    return Record("INGR", Edid("Frond") + Subrecord("DATA", U32(price)), 0, 0x00001234);
}
Bytes PluginWith(std::uint32_t price, const Bytes& masters = Masters({"Oblivion.esm"})) {
    return HeaderRecord(masters) + Group("INGR", Frond(price));
}

struct GameReadyMergeToFileTest : testing::Test {
    // Opens the files in the order given, then drops their groups in the order dropOrder names.
    void OpenAndDrop(const std::vector<const TempFile*>& files, const std::vector<std::size_t>& dropOrder) {
        for (const TempFile* file : files) harness.Open(file->Path());
        const TTreeNodes& browser = *form.TreeView1->Items();
        for (std::size_t f : dropOrder) DragAndDrop(harness, browser.TopItem(static_cast<int>(f))->GetFirstChild());
    }
    std::string Merge(bool gameReady, const std::string& name) {
        form.GameReadyBox->SetChecked(gameReady);
        harness.platform.Answer(folder / name);
        form.Button1->Click();
        return form.StatusBar1->SimpleText();
    }
    FormHarness harness;
    TForm1& form = *harness.form;
    ScratchFolder folder;
};

TEST_F(GameReadyMergeToFileTest, TheFileOpenedLaterWinsWhateverTheOrderOfTheDrops) {
    const TempFile a(PluginWith(10), "A.esp");
    const TempFile b(PluginWith(99), "B.esp");
    OpenAndDrop({&a, &b}, {1, 0});
    EXPECT_EQ(Merge(true, "Merged"),
              "Merge Complete (game-ready: 1 records unchanged, 0 remapped, 0 objects renumbered, 1 overridden records "
              "dropped)");
    const Bytes merged = ReadFileBytes(folder / "Merged.esp");
    const Bytes frond = Frond(99);
    EXPECT_TRUE(std::search(merged.begin(), merged.end(), frond.begin(), frond.end()) != merged.end());
    ASSERT_TRUE(form.GameReadyResult);
    EXPECT_EQ(form.GameReadyResult->overridden.at(0).kept, "B.esp");
}

TEST_F(GameReadyMergeToFileTest, UncheckedTheMergeIsTheDescribedOne) {
    const TempFile a(PluginWith(10), "A.esp");
    OpenAndDrop({&a}, {0});
    ASSERT_EQ(Merge(true, "Ready"), "Merge Complete (game-ready: 1 records unchanged, 0 remapped, 0 objects "
                                    "renumbered, 0 overridden records dropped)");
    EXPECT_EQ(Merge(false, "Plain"), "Merge Complete");
    EXPECT_FALSE(form.GameReadyResult);
    EXPECT_EQ(Merge(false, "Again"), "Merge Complete");
    EXPECT_EQ(ReadFileBytes(folder / "Plain.esp"), ReadFileBytes(folder / "Again.esp"));
    EXPECT_NE(ReadFileBytes(folder / "Plain.esp"), ReadFileBytes(folder / "Ready.esp"));
    const Bytes plain = ReadFileBytes(folder / "Plain.esp");
    EXPECT_EQ(plain.size(), 98u + 20u + Frond(10).size());  // the template, one group, its record
}

TEST_F(GameReadyMergeToFileTest, AFailureWritesNothingAndKeepsNoReport) {
    const TempFile a(PluginWith(10, Masters({"X.esm", "Y.esm"})), "A.esp");
    const TempFile b(PluginWith(99, Masters({"Y.esm", "X.esm"})), "B.esp");
    OpenAndDrop({&a, &b}, {0, 1});
    EXPECT_EQ(Merge(true, "Merged"), "Merge failed: A.esp names the master X.esm before Y.esm, but B.esp names Y.esm before X.esm");
    EXPECT_FALSE(form.GameReadyResult);
    EXPECT_TRUE(folder.Names().empty());
}

// A group in which the browser shows no record (here the placed objects of a master's cell,
// without the cell record) is merged as it was dropped, after the parent another file holds, and
// left out once its entry is deleted, also an entry that holds no record entry.
struct UnshownGroupCase {
    const char* name;
    bool withGlobals;     // the second file also has a group whose record the browser shows
    bool firstHoldsCell;  // the first file holds the cell record, so the CELL entry has a record entry
    bool deleteEntry;     // the CELL entry is deleted before the merge
    bool childrenMerged;
};

class GameReadyUnshownGroup : public GameReadyMergeToFileTest, public testing::WithParamInterface<UnshownGroupCase> {};

TEST_P(GameReadyUnshownGroup, IsMergedAsDropped) {
    const Bytes cell = Record("CELL", Edid("Cell"), 0, 0x00001000);
    const Bytes children =
        CellChildren(0x1000, TemporaryChildren(0x1000, Record("REFR", Subrecord("NAME", U32(7)), 0, 0x01000802)));
    const Bytes globals = Group("GLOB", Record("GLOB", Edid("Global"), 0, 0x01000801));
    const TempFile a(HeaderRecord(Masters({"Oblivion.esm"})) + globals +
                         (GetParam().firstHoldsCell ? Group("CELL", InteriorBlock(0, InteriorSubBlock(0, cell))) : Bytes{}),
                     "A.esp");
    const TempFile b(HeaderRecord(Masters({"Oblivion.esm"})) + (GetParam().withGlobals ? globals : Bytes{}) +
                         Group("CELL", InteriorBlock(0, InteriorSubBlock(0, children))),
                     "B.esp");
    harness.Open(a.Path());
    harness.Open(b.Path());
    const TTreeNodes& browser = *form.TreeView1->Items();
    for (int f = 0; f < browser.TopCount(); ++f) {
        for (TTreeNode* group = browser.TopItem(f)->GetFirstChild(); group != nullptr; group = group->GetNextSibling())
            DragAndDrop(harness, group);
    }
    if (GetParam().deleteEntry) {
        TTreeNode* entry = form.TreeView2->Items()->FindLastWithText("CELL-Group");
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->HasChildren(), GetParam().firstHoldsCell);
        form.TreeView2->SetSelected(entry);
        Word key = VK_DELETE;
        form.TreeView2->OnKeyDown(form.TreeView2, key, 0);
    }
    ASSERT_EQ(Merge(true, "Merged").rfind("Merge Complete", 0), 0u) << form.StatusBar1->SimpleText();
    const Bytes merged = ReadFileBytes(folder / "Merged.esp");
    const Bytes placed = GetParam().firstHoldsCell ? cell + children : children;
    EXPECT_EQ(std::search(merged.begin(), merged.end(), placed.begin(), placed.end()) != merged.end(),
              GetParam().childrenMerged);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameReadyUnshownGroup,
                         testing::Values(UnshownGroupCase{"BesideAShownGroup", true, true, false, true},
                                         UnshownGroupCase{"TheFilesOnlyGroup", false, true, false, true},
                                         UnshownGroupCase{"EntryDeleted", true, true, true, false},
                                         UnshownGroupCase{"EntryWithoutRecords", true, false, false, true},
                                         UnshownGroupCase{"EntryWithoutRecordsDeleted", true, false, true, false}),
                         [](const testing::TestParamInfo<UnshownGroupCase>& info) { return std::string(info.param.name); });

}  // namespace
