// The driver reads what "Open File" and "Merge" came to from their typed outcome, whatever the
// status line says; a cancelled dialog leaves no outcome.
#include "app/FormDriver.h"
#include "app/StatusTexts.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {
using namespace plugin_builder;

// A header and one group with one record: enough to load, and it gives the merge tests a group to
// drop.
const Bytes kPlugin = HeaderRecord() + Group("BOOK", Record("BOOK", Edid("Book1")));

TEST(FormDriver, OpenSaysWhetherTheFileWasRead) {
    FormHarness harness;
    TempFile plugin(kPlugin);
    const FormOutcome loaded = harness.driver.Open(plugin.Path());
    EXPECT_EQ(loaded.kind, FormOutcomeKind::Loaded);
    EXPECT_EQ(loaded.message, StatusLoadComplete);

    const std::string missing = plugin.Folder() + "/missing.esp";
    const FormOutcome notOpened = harness.driver.Open(missing);
    EXPECT_EQ(notOpened.kind, FormOutcomeKind::NotOpened);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix;
    // the reason after it is left open.
    EXPECT_EQ(notOpened.message.rfind("Cannot open " + missing + ": ", 0), 0u) << notOpened.message;
    EXPECT_EQ(harness.driver.Status(), notOpened.message);
    // The missing file stands between two good ones, so a later success must not hide the failure.
    EXPECT_FALSE(harness.driver.OpenAll({plugin.Path(), missing, plugin.Path()}));
    EXPECT_TRUE(harness.driver.OpenAll({plugin.Path(), plugin.Path()}));
}

TEST(FormDriver, MergeSaysWhetherAFileWasWritten) {
    FormHarness harness;
    ScratchFolder folder;
    TempFile plugin(kPlugin);
    ASSERT_EQ(harness.driver.Open(plugin.Path()).kind, FormOutcomeKind::Loaded);
    // The groups of the first opened file go to the merge list; without them Merge would answer
    // NothingToMerge, as a test below shows.
    for (TTreeNode* group : harness.driver.GroupNodes(0)) harness.driver.Drop(group);
    // The name is given without an extension; with true the file written is Merged.esm.
    const FormOutcome merged = harness.driver.Merge(true, folder / "Merged");
    EXPECT_EQ(merged.kind, FormOutcomeKind::Merged);
    EXPECT_EQ(merged.message, StatusMergeComplete);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder / "Merged.esm")));

    // The folder does not exist, so writing fails. The expected NotMerged also shows that the list
    // still holds its groups after the first merge.
    const FormOutcome failed = harness.driver.Merge(false, folder / "no-such-folder/Merged");
    EXPECT_EQ(failed.kind, FormOutcomeKind::NotMerged);
    EXPECT_EQ(failed.message.rfind("Merge failed: ", 0), 0u) << failed.message;
}

TEST(FormDriver, MergeOfAnEmptyListHasNothingToMergeAndLeavesNoAnswerBehind) {
    FormHarness harness;
    ScratchFolder folder;
    // Nothing was opened or dropped, so the merge ends before a file is made and the folder stays
    // empty.
    EXPECT_EQ(harness.driver.Merge(false, folder / "Empty").kind, FormOutcomeKind::NothingToMerge);
    EXPECT_EQ(harness.driver.Status(), StatusNothingToMerge);
    EXPECT_TRUE(folder.Names().empty());
    // The save dialog was not asked: its answer is not taken for the next open.
    TempFile plugin(kPlugin);
    EXPECT_EQ(harness.driver.Open(plugin.Path()).kind, FormOutcomeKind::Loaded);
}

TEST(FormDriver, ACancelledDialogLeavesNoOutcome) {
    FormHarness harness;
    TempFile plugin(kPlugin);
    ASSERT_EQ(harness.driver.Open(plugin.Path()).kind, FormOutcomeKind::Loaded);
    // An empty answer stands for a cancelled dialog. The button is clicked directly, so the
    // outcome is read from the form and not from the driver's return value.
    harness.platform.Answer(std::nullopt);
    harness.form->BopenFileA->Click();
    // The earlier Loaded must be gone, or a cancelled dialog would look like a second successful
    // load.
    EXPECT_EQ(harness.form->LastOutcome.kind, FormOutcomeKind::None);
    EXPECT_EQ(harness.driver.Status(), StatusLoadComplete);  // the status line keeps the last text

    // The list needs groups first, or the merge would stop before it asks for a file name.
    for (TTreeNode* group : harness.driver.GroupNodes(0)) harness.driver.Drop(group);
    harness.platform.Answer(std::nullopt);
    harness.form->Button1->Click();
    EXPECT_EQ(harness.form->LastOutcome.kind, FormOutcomeKind::None);
}

}  // namespace
