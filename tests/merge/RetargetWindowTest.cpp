// "Retarget a plugin..." in the report window of a game-ready merge: the plugin chosen in an open
// dialog and the new file in a save dialog are retargeted through the merge's map, as the command
// line does it; what came of it is said under the report, wrapped, with what the game would make
// of the file; without a map the button is disabled.
#include "app/MergeReport.h"
#include "merge/RetargetFile.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace plugin_builder;

struct RetargetWindowTest : testing::Test {
    // Blank.esm's books, overridden by its real dependent, merged with OOArena.esp into a master
    // file, or a plugin.
    void MergeBlankAndArena(bool withMap, bool master = true) {
        driver.OpenTogether({TestData("oblivion/Blank.esm"), TestData("oblivion/OOArena.esp")});
        for (int file = 0; file < 2; ++file) {
            const TTreeNode* root = form.TreeView1->Items()->TopItem(file);
            for (int g = 0; g < root->Count(); ++g) driver.Drop(root->Item(g));
        }
        ASSERT_EQ(driver.Merge(master, folder / "Merged", true, withMap).kind, FormOutcomeKind::Merged);
        ASSERT_NE(form.MergeReportForm, nullptr);
    }

    FormHarness harness;
    TForm1& form = *harness.form;
    FormDriver& driver = harness.driver;
    ScratchFolder folder;
    const std::string dependent = TestData("oblivion/Blank - Master Dependent.esm");
};

TEST_F(RetargetWindowTest, AsksForThePluginAndTheNewFileAndWritesWhatTheCommandLineWrites) {
    MergeBlankAndArena(true);
    TMergeReportForm& report = *form.MergeReportForm;
    TButton* retarget = report.Button("RetargetButton");
    ASSERT_NE(retarget, nullptr);
    EXPECT_EQ(retarget->Caption(), "Retarget a plugin...");
    EXPECT_TRUE(retarget->Enabled());

    // Cancelling either dialog writes nothing.
    harness.platform.Answer(std::nullopt);
    retarget->Click();
    harness.platform.Answer(dependent);
    harness.platform.Answer(std::nullopt);
    retarget->Click();
    EXPECT_TRUE(report.SaveResult->Lines().empty());

    const std::string written = folder / "Dependent.esm";
    harness.platform.Answer(dependent);
    harness.platform.Answer(written);
    const std::size_t asked = harness.platform.Asked().size();
    retarget->Click();
    ASSERT_EQ(harness.platform.Asked().size(), asked + 2);
    EXPECT_FALSE(harness.platform.Asked()[asked].Save);
    EXPECT_EQ(harness.platform.Asked()[asked].Title, "Retarget a plugin onto the merged file");
    EXPECT_TRUE(harness.platform.Asked()[asked + 1].Save);
    EXPECT_EQ(report.SaveResult->Lines(),
              std::vector<std::string>{"Retarget Complete (0 records unchanged, 8 retargeted, 0 group labels retargeted, 0 renumbered objects, "
              "0 dangling references kept)"});

    OutputFiles files;
    const std::string byFunction = folder / "ByFunction.esm";
    ASSERT_EQ(RetargetPluginFile({folder / "Merged.esm.merge.json", dependent, byFunction, false}, files).kind,
              RetargetFileOutcome::Kind::Written);
    EXPECT_EQ(ReadFileBytes(written), ReadFileBytes(byFunction));
    EXPECT_FALSE(ReadFileBytes(written).empty());

    // A plugin that names no merged source is refused, and said so.
    harness.platform.Answer(TestData("oblivion/OOArena.esp"));
    harness.platform.Answer(folder / "Refused.esp");
    retarget->Click();
    ASSERT_EQ(report.SaveResult->Lines().size(), 1u);
    EXPECT_EQ(report.SaveResult->Lines().front().rfind("Retarget failed: ", 0), 0u) << report.SaveResult->Lines().front();
    // The result, longer than a line of the window, is wrapped in a box as wide as the report.
    EXPECT_EQ(report.SaveResult->ScrollBars, TScrollStyle::ssNone);
    EXPECT_TRUE(report.SaveResult->ReadOnly);
    EXPECT_EQ(report.SaveResult->Width(), report.ReportText->Width());
    EXPECT_TRUE(ReadFileBytes(folder / "Refused.esp").empty());
}

// The dependent is a master file: onto a merged plugin it would load before its new master.
TEST_F(RetargetWindowTest, AMasterRetargetedOntoAMergedPluginIsWarnedOfUnderTheResult) {
    MergeBlankAndArena(true, false);
    harness.platform.Answer(dependent);
    harness.platform.Answer(folder / "Dependent.esm");
    form.MergeReportForm->Button("RetargetButton")->Click();
    const std::vector<std::string> lines = form.MergeReportForm->SaveResult->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Retarget Complete (", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "warning: the retargeted file is a master file and its new master Merged.esp a plugin: the game "
                        "loads every master file before every plugin, so it would load before its own master (a merged "
                        "master file, .esm, would not)");
    EXPECT_FALSE(ReadFileBytes(folder / "Dependent.esm").empty());
}

TEST_F(RetargetWindowTest, WithoutAMergeMapThereIsNothingToRetargetBy) {
    MergeBlankAndArena(false);
    EXPECT_FALSE(form.MergeReportForm->Button("RetargetButton")->Enabled());
}

}  // namespace
