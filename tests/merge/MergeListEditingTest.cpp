// Drops onto the merge list and the Delete key, on a file browser built by hand.
#include "BrowserTree.h"
#include "support/FormHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Two opened files. The browser's own order is not sorted, as a file's order need not be.
//   one.esp: ACTI-Group(ActB ActA) WRLD-Group(Wasteland Tamriel(CELL: 0,0  | H: 4)) BOOK-Group
//            MISC-Group(Lamp LIGH-Group) LIGH-Group(Torch)
//   two.esp: ACTI-Group(ActC)
class MergeListTest : public ::testing::Test {
protected:
    MergeListTest() {
        TTreeNode* one = tree.File("one.esp");
        TTreeNode* acti = tree.Group(one, "ACTI");
        tree.Record(acti, "ActB", 10);
        tree.Record(acti, "ActA", 12);
        TTreeNode* wrld = tree.Group(one, "WRLD");
        tree.Bare(wrld, "Wasteland");
        tree.Bare(tree.Record(wrld, "Tamriel", 30), "CELL: 0,0  | H: 4");
        tree.Group(one, "BOOK");
        TTreeNode* misc = tree.Group(one, "MISC");
        tree.Record(misc, "Lamp", 5);
        tree.Record(misc, "LIGH-Group", 6);
        tree.Record(tree.Group(one, "LIGH"), "Torch", 7);
        tree.Record(tree.Group(tree.File("two.esp"), "ACTI"), "ActC", 8);
    }

    TTreeNode* Browser(const std::string& path) { return NodeAt(*form.TreeView1->Items(), path); }
    TTreeNode* Merge(const std::string& path) { return NodeAt(*form.TreeView2->Items(), path); }
    void Drop(const std::string& browserPath) {
        TTreeNode* node = browserPath.empty() ? nullptr : Browser(browserPath);
        ASSERT_TRUE(browserPath.empty() || node != nullptr) << browserPath;
        DragAndDrop(harness, node);
    }
    void PressKey(const std::string& mergePath, Word key, TShiftState shift) {
        form.TreeView2->SetSelected(mergePath.empty() ? nullptr : Merge(mergePath));
        form.TreeView2->OnKeyDown(form.TreeView2, key, shift);
    }
    std::string Status() const { return form.StatusBar1->SimpleText(); }

    FormHarness harness;
    TForm1& form = *harness.form;
    BrowserTree tree{form};
};

struct Step {
    enum { Drop, Key } kind;
    std::string path;  // a browser node for a drop (empty: nothing selected), a merge node for a key
    Word key = VK_DELETE;
    TShiftState shift = 0;
};
Step Drop(std::string path) { return {Step::Drop, std::move(path)}; }
Step Key(std::string path, Word key = VK_DELETE, TShiftState shift = 0) { return {Step::Key, std::move(path), key, shift}; }

struct EditCase {
    const char* name;
    std::vector<Step> steps;
    std::string outline;
    std::string status;
};

constexpr auto Shift = static_cast<TShiftState>(TShiftStateFlag::ssShift);
constexpr auto CtrlAlt = static_cast<TShiftState>(TShiftStateFlag::ssCtrl) | static_cast<TShiftState>(TShiftStateFlag::ssAlt);
const std::string Acti = "ACTI-Group(ActA ActB)";
const std::string Refused = " [just Group-Merging done, yet...] ";

const EditCase EditCases[] = {
    {"ActiThenWrld", {Drop("one.esp/ACTI-Group"), Drop("one.esp/WRLD-Group")},
     Acti + " WRLD-Group(Tamriel Wasteland)", "Add: Tamriel [HAS CHILDREN] "},
    {"WrldThenActi", {Drop("one.esp/WRLD-Group"), Drop("one.esp/ACTI-Group")},
     Acti + " WRLD-Group(Tamriel Wasteland)", "Add: ActA [OK] "},
    {"SameGroupTwice", {Drop("one.esp/ACTI-Group"), Drop("one.esp/ACTI-Group")}, "ACTI-Group(ActA ActA ActB ActB)",
     "Add: ActA [OK] "},
    {"OneTypeFromTwoFiles", {Drop("two.esp/ACTI-Group"), Drop("one.esp/ACTI-Group")}, "ACTI-Group(ActA ActB ActC)",
     "Add: ActA [OK] "},
    {"FileRootRefused", {Drop("one.esp/ACTI-Group"), Drop("one.esp")}, Acti, Refused},
    {"RecordRefused", {Drop("one.esp/ACTI-Group"), Drop("one.esp/WRLD-Group/Tamriel")}, Acti, Refused},
    {"CellGroupRefused", {Drop("one.esp/ACTI-Group"), Drop("one.esp/WRLD-Group/Tamriel/CELL: 0,0  | H: 4")}, Acti,
     Refused},
    {"NothingSelected", {Drop("")}, "", "Drag'n'Drop"},
    {"GroupWithoutChildren", {Drop("one.esp/BOOK-Group")}, "BOOK-Group", "Drag'n'Drop"},
    {"GroupWithoutChildrenGoesOnDelete", {Drop("one.esp/BOOK-Group"), Drop("one.esp/ACTI-Group"), Key("BOOK-Group")},
     Acti, "Add: ActA [OK] "},
    {"DeleteGroupEntry", {Drop("one.esp/ACTI-Group"), Drop("one.esp/BOOK-Group"), Key("ACTI-Group")}, "BOOK-Group",
     "Drag'n'Drop"},
    {"DeleteWithModifiers", {Drop("one.esp/ACTI-Group"), Key("ACTI-Group", VK_DELETE, Shift | CtrlAlt)}, "",
     "Add: ActA [OK] "},
    {"DeleteRecordEntry", {Drop("one.esp/ACTI-Group"), Key("ACTI-Group/ActA")}, Acti, "Add: ActA [OK] "},
    {"DeleteNothingSelected", {Drop("one.esp/ACTI-Group"), Key("")}, Acti, "Add: ActA [OK] "},
    {"DeleteInEmptyList", {Key("")}, "", ""},
    {"OtherKey", {Drop("one.esp/ACTI-Group"), Key("ACTI-Group", 8), Key("ACTI-Group", 0x2D)}, Acti,
     "Add: ActA [OK] "},
    {"DropAgainAfterDelete", {Drop("one.esp/ACTI-Group"), Key("ACTI-Group"), Drop("one.esp/ACTI-Group")}, Acti,
     "Add: ActA [OK] "},
    // The last node with the group's text is a record entry: the group goes one level deeper.
    {"RecordEntryNamedLikeLaterGroup", {Drop("one.esp/MISC-Group"), Drop("one.esp/LIGH-Group")},
     "MISC-Group(Lamp LIGH-Group(Torch))", "Add: Torch [OK] "},
    {"LastMatchWinsOverAnEarlierGroupEntry",
     {Drop("one.esp/LIGH-Group"), Drop("one.esp/MISC-Group"), Drop("one.esp/LIGH-Group")},
     "LIGH-Group(Torch) MISC-Group(Lamp LIGH-Group(Torch))", "Add: Torch [OK] "},
};
void PrintTo(const EditCase& editCase, std::ostream* out) { *out << editCase.name; }

class MergeListEditCase : public MergeListTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(MergeListEditCase, GivesTheListAndStatus) {
    for (const Step& step : GetParam().steps) {
        if (step.kind == Step::Drop) {
            Drop(step.path);
        } else {
            PressKey(step.path, step.key, step.shift);
        }
    }
    EXPECT_EQ(Outline(*form.TreeView2->Items()), GetParam().outline);
    EXPECT_EQ(Status(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Steps, MergeListEditCase, ::testing::ValuesIn(EditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MergeListTest, RecordEntriesShareTheBrowsersObjects) {
    Drop("one.esp/WRLD-Group");
    Drop("one.esp/WRLD-Group");
    TTreeNode* first = Merge("WRLD-Group")->Item(0);
    TTreeNode* second = Merge("WRLD-Group")->Item(1);
    EXPECT_EQ(first->Text(), "Tamriel");
    EXPECT_EQ(ObjectOf(first), ObjectOf(Browser("one.esp/WRLD-Group/Tamriel")));
    EXPECT_EQ(ObjectOf(second), ObjectOf(first));
    EXPECT_EQ(Merge("WRLD-Group/Wasteland")->Data(), nullptr);
    EXPECT_FALSE(first->HasChildren()) << "cell groups are not copied";
    EXPECT_EQ(Merge("WRLD-Group")->Data(), nullptr) << "a group entry is made without an object";
    EXPECT_EQ(form.TreeView2->Items()->Count(), 5);
}

TEST_F(MergeListTest, AddedNodeIsTheRecordEntryAppendedLast) {
    Drop("one.esp/ACTI-Group");
    ASSERT_NE(form.AddedNode, nullptr);
    EXPECT_EQ(form.AddedNode->Text(), "ActA");
    EXPECT_EQ(ObjectOf(form.AddedNode), ObjectOf(Browser("one.esp/ACTI-Group/ActA")));
}

TEST_F(MergeListTest, DeleteKeepsTheRecordObjectsAndTheKeyCode) {
    Drop("one.esp/ACTI-Group");
    IObj* actA = ObjectOf(Browser("one.esp/ACTI-Group/ActA"));
    const std::vector<std::uint8_t> bytes = FileBytesOf(*actA);
    const std::size_t objects = form.Records.Count();
    form.TreeView2->SetSelected(Merge("ACTI-Group"));
    Word key = VK_DELETE;
    form.TreeView2->OnKeyDown(form.TreeView2, key, 0);
    EXPECT_EQ(key, VK_DELETE);
    EXPECT_EQ(form.TreeView2->Items()->Count(), 0);
    EXPECT_EQ(form.TreeView2->Selected(), nullptr);
    EXPECT_EQ(form.Records.Count(), objects);
    EXPECT_EQ(FileBytesOf(*ObjectOf(Browser("one.esp/ACTI-Group/ActA"))), bytes);
}

TEST_F(MergeListTest, DragOverAcceptsAnythingAndSaysSo) {
    form.StatusBar1->SetSimpleText("Load complete!   -   100%");
    bool accept = false;
    form.TreeView2->OnDragOver(form.TreeView2, nullptr, 0, 0, TDragState::dsDragEnter, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(Status(), "Drag'n'Drop");
    EXPECT_EQ(form.TreeView2->Items()->Count(), 0) << "a drag released elsewhere adds nothing";
}

// Texts are compared byte for byte: a group named like an entry but for case or a trailing blank
// gets an entry of its own.
TEST_F(MergeListTest, TargetNeedsTheExactText) {
    TTreeNode* three = tree.File("three.esp");
    tree.Record(tree.Bare(three, "acti-Group"), "Lower", 1);
    tree.Record(tree.Bare(three, "ACTI-Group "), "Blank", 1);
    Drop("one.esp/ACTI-Group");
    Drop("three.esp/acti-Group");
    Drop("three.esp/ACTI-Group ");
    EXPECT_EQ(Outline(*form.TreeView2->Items()), "ACTI-Group(ActA ActB) acti-Group(Lower) ACTI-Group (Blank)");
}

}  // namespace
