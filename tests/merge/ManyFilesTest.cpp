// Many plugins at once: several files chosen in one Open dialog, each opened as if chosen alone;
// a file node's menu and the Insert key adding every group of the file as one drop of each would;
// the report window after a game-ready merge, its text, "Save report..." and "Close".
#include "BrowserTree.h"
#include "app/MergeReport.h"
#include "merge/MergeReportWindow.h"
#include "messages/ErrorText.h"
#include "platform/SystemFile.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace plugin_builder;

const char* const kAddEveryGroup = "Add every group to the merge list";

// With one master, index 00 is Oblivion.esm's and 01 the plugin's own. So 00001234 overrides a
// master's record, while 01000900 and 01000901 are the plugin's own objects. Two plugins built
// here share all three FormIDs: merged game-ready, they meet once as an override and twice as
// objects that need new numbers. The price makes their INGR records differ in bytes; the GLOB
// record is the same in both.
Bytes TwoGroups(std::uint32_t price) {
    return HeaderRecord(Masters({"Oblivion.esm"})) +
           Group("INGR", Record("INGR", Edid("Frond") + Subrecord("DATA", U32(price)), 0, 0x00001234) +
                             Record("INGR", Edid("Own") + Subrecord("DATA", U32(price)), 0, 0x01000900)) +
           Group("GLOB", Record("GLOB", Edid("Counter"), 0, 0x01000901));
}

std::vector<std::string> TopTexts(const TTreeNodes& nodes) {
    std::vector<std::string> texts;
    for (int i = 0; i < nodes.TopCount(); ++i) texts.push_back(nodes.TopItem(i)->Text());
    return texts;
}

// Two plugins alike but for their price, one file without a header record, and one window that
// each test starts afresh. The members after harness refer into it, so harness has to be declared
// before them.
struct ManyFilesTest : testing::Test {
    const TempFile a{TwoGroups(10), "A.esp"};
    const TempFile b{TwoGroups(99), "B.esp"};
    const TempFile headerless{Group("GLOB", Record("GLOB", Edid("Loose"), 0, 0x00000900)), "Loose.esp"};
    FormHarness harness;
    TForm1& form = *harness.form;
    FormDriver& driver = harness.driver;
    const TTreeNodes& browser = *form.TreeView1->Items();
    ScratchFolder folder;
};

// B is chosen before A, so a list sorted by name would not pass for the dialog's order.
TEST_F(ManyFilesTest, OpensEveryChosenFileInTheDialogsOrderAsIfChosenAlone) {
    EXPECT_EQ(driver.OpenTogether({b.Path(), a.Path()}).kind, FormOutcomeKind::Loaded);
    EXPECT_EQ(TopTexts(browser), (std::vector<std::string>{b.Path(), a.Path()}));
    EXPECT_EQ(form.StatusBar1->SimpleText(), "Load complete!   -   100%");

    FormHarness alone;  // the same files, one "Open File" each
    alone.Open(b.Path());
    alone.Open(a.Path());
    EXPECT_EQ(Outline(browser), Outline(*alone.form->TreeView1->Items()));
    EXPECT_EQ(form.Records.Count(), alone.form->Records.Count());
    // The outlines compare only what the trees show; this loop compares what lies behind each
    // node, the bytes of its object and its offset in the file.
    for (int i = 0; i < browser.Count(); ++i) {
        const IObj* mine = ObjectOf(browser.Item(i));
        const IObj* theirs = ObjectOf(alone.form->TreeView1->Items()->Item(i));
        // Both nodes must have an object or both none; stopping here on a mismatch keeps the lines
        // below from reading through a null pointer.
        ASSERT_EQ(mine == nullptr, theirs == nullptr);
        if (mine == nullptr) continue;
        EXPECT_EQ(FileBytesOf(*mine), FileBytesOf(*theirs));
        EXPECT_EQ(mine->GetOffset(), theirs->GetOffset());
    }
}

// The failing files stand second and last, so B opening shows that a failure does not end the run.
// The status names the first failure and counts them all.
TEST_F(ManyFilesTest, FilesThatCannotBeOpenedAreSaidAtTheEndAndTheOthersOpen) {
    const std::string missing = folder / "missing.esp";
    const std::string gone = folder / "gone.esp";
    const FormOutcome outcome = driver.OpenTogether({a.Path(), missing, b.Path(), gone});
    EXPECT_EQ(outcome.kind, FormOutcomeKind::NotOpened);
    EXPECT_EQ(TopTexts(browser), (std::vector<std::string>{a.Path(), b.Path()}));
    EXPECT_EQ(form.StatusBar1->SimpleText(),
              "Cannot open " + missing + ": " + ErrorText(SystemError(ENOENT)) + "; 2 of 4 files could not be opened");
    // A single failure is told without the count, though here too another file was opened.
    EXPECT_EQ(driver.OpenTogether({a.Path(), gone}).message, "Cannot open " + gone + ": " + ErrorText(SystemError(ENOENT)));
    EXPECT_EQ(driver.OpenTogether({}).kind, FormOutcomeKind::None);
}

// The menu and the Insert key give the merge list that dragging each group node in turn gives.
TEST_F(ManyFilesTest, EveryGroupOfAFileNodeIsAddedAsItsDropsWouldAddThem) {
    driver.OpenTogether({a.Path(), b.Path()});
    FormHarness dragged;
    dragged.Open(a.Path());
    dragged.Open(b.Path());
    // The reference list is made by dragging: file by file, and within a file group by group in
    // tree order.
    for (int f = 0; f < 2; ++f) {
        for (TTreeNode* group = dragged.form->TreeView1->Items()->TopItem(f)->GetFirstChild(); group != nullptr;
             group = group->GetNextSibling())
            DragAndDrop(dragged, group);
    }

    // The returned captions are the whole menu, so this also shows that a file node offers nothing
    // else.
    EXPECT_EQ(driver.ChooseFromMenu(form.TreeView1, browser.TopItem(0), kAddEveryGroup),
              std::vector<std::string>{kAddEveryGroup});
    // Using the menu on a node also selects it. The Insert key works on the selection, which is
    // why B is selected by hand before the key is pressed.
    EXPECT_EQ(form.TreeView1->Selected(), browser.TopItem(0));
    form.TreeView1->SetSelected(browser.TopItem(1));
    driver.PressKey(form.TreeView1, VK_INSERT);
    EXPECT_EQ(Outline(*form.TreeView2->Items()), Outline(*dragged.form->TreeView2->Items()));
    // Spelled out as well, since two equally wrong lists would still match each other. Groups of
    // one type from both files become one node, its records stand together by name, and GLOB comes
    // first although each file holds INGR first.
    EXPECT_EQ(Outline(*form.TreeView2->Items()), "GLOB-Group(Counter Counter) INGR-Group(Frond Frond Own Own)");
    EXPECT_EQ(form.StatusBar1->SimpleText(), dragged.form->StatusBar1->SimpleText());
    for (int i = 0; i < form.TreeView2->Items()->Count(); ++i)
        EXPECT_EQ(ObjectOf(form.TreeView2->Items()->Item(i)) == nullptr,
                  ObjectOf(dragged.form->TreeView2->Items()->Item(i)) == nullptr);
}

TEST_F(ManyFilesTest, OnlyAFileNodeOffersItsGroups) {
    driver.OpenTogether({a.Path(), headerless.Path()});
    TTreeNode* group = browser.TopItem(0)->GetFirstChild();
    TTreeNode* record = group->GetFirstChild();
    TTreeNode* looseGroup = browser.TopItem(1);  // a file without header record: its groups are roots
    ASSERT_EQ(looseGroup->Text(), "GLOB-Group");
    for (TTreeNode* node : {group, record, looseGroup}) {
        SCOPED_TRACE(node->Text());
        EXPECT_TRUE(driver.ChooseFromMenu(form.TreeView1, node, kAddEveryGroup).empty());
        driver.PressKey(form.TreeView1, VK_INSERT);
        EXPECT_EQ(form.TreeView2->Items()->Count(), 0);
    }
    form.TreeView1->SetSelected(browser.TopItem(0));
    driver.PressKey(form.TreeView1, VK_DELETE);  // only Insert adds
    EXPECT_EQ(form.TreeView2->Items()->Count(), 0);
    EXPECT_TRUE(driver.ChooseFromMenu(form.TreeView2, nullptr).empty());  // the merge list has no menu
}

// Takes the file's bytes as they are, so a changed line ending or a missing last newline shows up
// in the comparison.
std::string TextOf(const std::string& path) {
    const Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The numbers follow from the six records read. A's 01000900 and 01000901 and B's 00001234 are
// written as read, which makes 3; B's two own objects meet A's and move to the next free IDs, 902
// and 903, which makes 2 remapped; A's 00001234 gives way to B's later one. The 5 records written
// and their 2 groups make 7.
TEST_F(ManyFilesTest, TheReportWindowShowsTheReportSavesItAndCloses) {
    driver.OpenTogether({a.Path(), b.Path()});
    driver.ChooseFromMenu(form.TreeView1, browser.TopItem(0), kAddEveryGroup);
    driver.ChooseFromMenu(form.TreeView1, browser.TopItem(1), kAddEveryGroup);
    // No window exists before the first game-ready merge; the merge below makes it.
    ASSERT_EQ(form.MergeReportForm, nullptr);
    const std::string status = driver.Merge(false, folder / "Merged", true).message;
    EXPECT_EQ(status, "Merge Complete (game-ready: 3 records unchanged, 2 remapped, 2 objects renumbered, 1 "
                      "overridden records dropped)");
    EXPECT_EQ(form.StatusBar1->SimpleText(), status);  // the status line stays as it was
    TMergeReportForm* report = form.MergeReportForm;
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->Visible());
    const std::string target = folder / "Merged.esp";
    const std::vector<std::string> expected = {
        "Merged into: " + target,
        "Merge map: " + target + ".merge.json",
        "Order of the sources: the game's load order",
        "",
        "Sources, in that order (2):",
        "  1. A.esp (masters: Oblivion.esm)",
        "  2. B.esp (masters: Oblivion.esm)",
        "",
        "Masters of the merged file (1):",
        "  00 Oblivion.esm",
        "",
        "Objects renumbered (2):",
        "  B.esp 01000900 -> 01000902",
        "  B.esp 01000901 -> 01000903",
        "",
        "Overridden records dropped (1):",
        "  INGR 00001234 of A.esp dropped, the one of B.esp kept",
        "",
        "Counts:",
        "  records written as read: 3",
        "  records written with remapped FormIDs: 2",
        "  objects renumbered: 2",
        "  overridden records dropped: 1",
        "  records and groups in the merged file: 7",
        "  children groups without their parent record: 0",
    };
    EXPECT_EQ(report->ReportText->Lines(), expected);
    EXPECT_TRUE(report->ReportText->ReadOnly);

    const std::string saved = folder / "report.txt";
    // The answer has to be waiting before the click, which asks for the path at once.
    harness.platform.Answer(saved);
    report->Button("SaveReportButton")->Click();
    EXPECT_EQ(report->SaveResult->Lines(), std::vector<std::string>{"Report saved to " + saved});
    std::string text;
    for (const std::string& line : expected) text += line + "\n";
    EXPECT_EQ(TextOf(saved), text);
    EXPECT_EQ(harness.platform.Asked().back().Title, "Save report");
    EXPECT_TRUE(harness.platform.Asked().back().Save);

    report->Button("CloseButton")->Click();
    EXPECT_FALSE(report->Visible());
    // Another game-ready merge shows it again, with its own report; a described merge does not.
    driver.Merge(false, folder / "Again", true, false);
    EXPECT_TRUE(report->Visible());
    EXPECT_EQ(report->ReportText->Lines().at(1), "Merge map: none written");
    // The message of the earlier save is gone, as it spoke of another report.
    EXPECT_TRUE(report->SaveResult->Lines().empty());
    report->Button("CloseButton")->Click();
    driver.Merge(false, folder / "Plain", false);
    EXPECT_FALSE(report->Visible());
    // Closing only hides the window: the pointer taken after the first merge is still the form's.
    EXPECT_EQ(form.MergeReportForm, report);
}

TEST_F(ManyFilesTest, AFailedMergeTakesAnEarlierReportAway) {
    harness.Open(a.Path());
    driver.ChooseFromMenu(form.TreeView1, browser.TopItem(0), kAddEveryGroup);
    driver.Merge(false, folder / "Merged", true);
    // The report must be showing first, or finding it hidden at the end would prove nothing.
    ASSERT_TRUE(form.MergeReportForm != nullptr && form.MergeReportForm->Visible());
    // A folder already has the name the merge would write to, Folder.esp, so the output cannot be
    // put there.
    std::filesystem::create_directory(folder / "Folder.esp");
    EXPECT_EQ(driver.Merge(false, folder / "Folder", true).kind, FormOutcomeKind::NotMerged);
    EXPECT_FALSE(form.MergeReportForm->Visible());
}

// Calls the saving code without a window. A folder stands at the target path; only the start of
// the message is compared, as the reason after it comes from the failure itself. The last check
// shows that no partly written file stays beside the folder.
TEST(SaveReportText, SaysWhyAReportWasNotSaved) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "taken");
    OutputFiles files;
    const std::string message = SaveReportText({"a line"}, folder / "taken", files);
    EXPECT_EQ(message.rfind("Report not saved: " + (folder / "taken") + ": ", 0), 0u) << message;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"taken"});
}

}  // namespace
