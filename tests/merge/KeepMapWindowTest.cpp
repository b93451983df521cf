// "Keep the FormIDs of an earlier merge..." on the merge page: the map chosen in its open dialog
// makes the next game-ready merge keep that merge's FormIDs, as the command line's --keep-map
// does; a cancelled dialog keeps none; a map that cannot be read fails the merge and writes
// nothing; the choice is usable only while the game-ready box is checked.
#include "merge/RetargetFile.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

using namespace plugin_builder;

Bytes Acti(std::uint32_t formId, const char* editorId) { return Record("ACTI", Edid(editorId), 0, formId); }

// Each object of the map at path, by its source and FormID there: its FormID in the merged file.
std::map<std::pair<std::string, std::uint32_t>, std::uint32_t> Objects(const std::string& path) {
    std::string failure;
    const std::optional<MergeMap> map = ReadMergeMapForPlugins(path, failure);
    EXPECT_TRUE(map) << failure;
    std::map<std::pair<std::string, std::uint32_t>, std::uint32_t> objects;
    for (const MergeMap::Source& source : map ? map->sources : std::vector<MergeMap::Source>{}) {
        for (const MergeMap::Changed& c : source.changed) objects[{source.name, c.from}] = c.to;
        for (const MergeMap::Unchanged& u : source.unchanged) objects[{source.name, u.formId}] = u.formId;
    }
    return objects;
}

// Opens paths together, in the order the merge takes them, and drops every group of each.
void OpenAndDropAll(FormHarness& harness, const std::vector<std::string>& paths) {
    harness.form->GameReadyOrder = SourceOrder::Opening;
    harness.driver.OpenTogether(paths);
    for (int file = 0; file < static_cast<int>(paths.size()); ++file) {
        const TTreeNode* root = harness.form->TreeView1->Items()->TopItem(file);
        for (int g = 0; g < root->Count(); ++g) harness.driver.Drop(root->Item(g));
    }
}

struct KeepMapWindowTest : testing::Test {
    // A game-ready merge of paths into name, in a window of its own that is gone before the
    // test's window is made.
    static FormOutcome MergeAlone(const std::vector<std::string>& paths, const std::string& name) {
        FormHarness alone;
        OpenAndDropAll(alone, paths);
        return alone.driver.Merge(false, name, true);
    }
    // A with B updated merged into name through the test's window, after the game-ready box is
    // checked and the earlier merge's dialog answered with kept (cancelled when nullopt).
    FormOutcome MergeKeeping(FormHarness& harness, const std::optional<std::string>& kept, const std::string& name) {
        OpenAndDropAll(harness, {a.Path(), b2.Path()});
        harness.form->GameReadyBox->Click();
        EXPECT_TRUE(harness.driver.ChooseKeptMap(kept));
        return harness.driver.Merge(false, folder / name, true);
    }

    ScratchFolder folder;
    // A's two activators and B's, whose 900 meets A's and is renumbered.
    const TempFile a{HeaderRecord(Masters({"Oblivion.esm"})) +
                         Group("ACTI", Acti(0x01000900, "A900") + Acti(0x01000902, "A902")),
                     "A.esp"};
    const TempFile b{HeaderRecord(Masters({"Oblivion.esm"})) +
                         Group("ACTI", Acti(0x01000900, "B900") + Acti(0x01000950, "B950")),
                     "B.esp"};
    // B updated: its 950 removed, and a new activator that meets A's 902.
    const TempFile b2{HeaderRecord(Masters({"Oblivion.esm"})) +
                          Group("ACTI", Acti(0x01000900, "B900") + Acti(0x01000902, "B902")),
                      "B.esp"};
    const std::string firstMap = folder / "First.esp.merge.json";
};

TEST_F(KeepMapWindowTest, TheChosenMapKeepsTheEarlierMergesFormIds) {
    ASSERT_EQ(MergeAlone({a.Path(), b.Path()}, folder / "First").kind, FormOutcomeKind::Merged);
    const auto before = Objects(firstMap);
    ASSERT_EQ(before.at({"B.esp", 0x01000900}), 0x01000951u) << "B's 900 met A's and was renumbered";

    FormHarness harness;
    ASSERT_EQ(MergeKeeping(harness, firstMap, "Second").kind, FormOutcomeKind::Merged) << harness.driver.Status();
    EXPECT_EQ(harness.form->KeptMapLabel->Caption(), "First.esp.merge.json");
    EXPECT_EQ(harness.form->GameReadyKeptMap, firstMap);
    // "Open File", the earlier merge's map, and "Merge"'s save dialog.
    ASSERT_EQ(harness.platform.Asked().size(), 3u);
    EXPECT_FALSE(harness.platform.Asked()[1].Save);
    EXPECT_EQ(harness.platform.Asked()[1].Title, "Keep the FormIDs of an earlier merge (Cancel keeps none)");
    EXPECT_EQ(harness.platform.Asked()[1].Filter, "Merge maps (*.merge.json)|*.merge.json|All files (*.*)|*.*");
    const auto after = Objects(folder / "Second.esp.merge.json");
    EXPECT_EQ(after.at({"A.esp", 0x01000900}), 0x01000900u);
    EXPECT_EQ(after.at({"A.esp", 0x01000902}), 0x01000902u);
    EXPECT_EQ(after.at({"B.esp", 0x01000900}), 0x01000951u);
    // New, and meeting A's 902: above every ID the earlier merge used.
    EXPECT_EQ(after.at({"B.esp", 0x01000902}), 0x01000952u);
    ASSERT_TRUE(harness.form->GameReadyResult);
    ASSERT_EQ(harness.form->GameReadyResult->gone.size(), 1u);
    EXPECT_EQ(harness.form->GameReadyResult->gone.front().formId, 0x01000950u);
}

TEST_F(KeepMapWindowTest, ACancelledDialogKeepsNoEarlierMerge) {
    ASSERT_EQ(MergeAlone({a.Path(), b.Path()}, folder / "First").kind, FormOutcomeKind::Merged);
    ASSERT_EQ(MergeAlone({a.Path(), b2.Path()}, folder / "Fresh").kind, FormOutcomeKind::Merged);

    // Chosen, then chosen again and cancelled: the merge is the one made without any map.
    FormHarness harness;
    harness.form->GameReadyBox->Click();
    ASSERT_TRUE(harness.driver.ChooseKeptMap(firstMap));
    EXPECT_EQ(harness.form->KeptMapLabel->Caption(), "First.esp.merge.json");
    harness.form->GameReadyBox->Click();
    ASSERT_EQ(MergeKeeping(harness, std::nullopt, "Second").kind, FormOutcomeKind::Merged) << harness.driver.Status();
    EXPECT_EQ(harness.form->KeptMapLabel->Caption(), "");
    EXPECT_EQ(harness.form->GameReadyKeptMap, "");
    EXPECT_EQ(ReadFileBytes(folder / "Second.esp"), ReadFileBytes(folder / "Fresh.esp"));
    EXPECT_NE(Objects(folder / "Second.esp.merge.json").at({"B.esp", 0x01000900}), 0x01000951u);
}

TEST_F(KeepMapWindowTest, AMapThatCannotBeReadFailsTheMergeAndWritesNothing) {
    const std::string missing = folder / "Missing.merge.json";
    FormHarness harness;
    EXPECT_EQ(MergeKeeping(harness, missing, "Out").kind, FormOutcomeKind::NotMerged);
    // The command line's status line, word for word: one piece of code reads the map for both.
    EXPECT_EQ(harness.driver.Status().rfind("Merge failed: " + missing + ": ", 0), 0u) << harness.driver.Status();
    EXPECT_TRUE(folder.Names().empty());
    EXPECT_FALSE(harness.form->GameReadyResult);
}

TEST_F(KeepMapWindowTest, TheChoiceWaitsForTheGameReadyBoxAndTheDescribedMergeIgnoresIt) {
    FormHarness harness;
    TForm1& form = *harness.form;
    EXPECT_FALSE(form.KeepMapButton->Enabled());
    EXPECT_FALSE(harness.driver.ChooseKeptMap(folder / "Missing.merge.json"));
    EXPECT_TRUE(harness.platform.Asked().empty());

    form.GameReadyBox->Click();
    EXPECT_TRUE(form.KeepMapButton->Enabled());
    EXPECT_TRUE(form.KeptMapLabel->Enabled());
    ASSERT_TRUE(harness.driver.ChooseKeptMap(folder / "Missing.merge.json"));
    form.GameReadyBox->Click();
    EXPECT_FALSE(form.KeepMapButton->Enabled());
    EXPECT_FALSE(form.KeptMapLabel->Enabled());

    // Unchecked, "Merge" is the described one, which reads no map.
    harness.driver.Open(a.Path());
    for (TTreeNode* group : harness.driver.GroupNodes(0)) harness.driver.Drop(group);
    EXPECT_EQ(harness.driver.Merge(false, folder / "Plain", false).kind, FormOutcomeKind::Merged)
        << harness.driver.Status();
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Plain.esp"});
}

}  // namespace
