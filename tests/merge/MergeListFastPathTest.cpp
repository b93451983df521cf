// The merge list's drops find their target through the list's text index and sort only what each
// drop added. Random runs of drops and deletions are played on the window and on a plain model
// that scans every node for the last match and stable-sorts the whole list after every drop; the
// two must agree on every node, its order, its object, and the node appended last.
#include "BrowserTree.h"
#include "support/FormHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The merge list as the plain algorithm keeps it.
struct PlainNode {
    std::string text;
    void* data = nullptr;
    PlainNode* parent = nullptr;
    std::vector<std::unique_ptr<PlainNode>> children;
};

void Preorder(PlainNode& node, std::vector<PlainNode*>& out) {
    for (auto& child : node.children) {
        out.push_back(child.get());
        Preorder(*child, out);
    }
}

void SortEverything(PlainNode& node) {
    std::stable_sort(node.children.begin(), node.children.end(),
                     [](const auto& a, const auto& b) { return TreeTextLess(a->text, b->text); });
    for (auto& child : node.children) SortEverything(*child);
}

class PlainMergeList {
public:
    // The drop of a level-1 node: returns the node appended last, or nullptr.
    PlainNode* Drop(const TTreeNode& group) {
        std::vector<PlainNode*> all;
        Preorder(root, all);
        PlainNode* target = nullptr;
        for (PlainNode* node : all) {
            if (node->text == group.Text()) target = node;
        }
        if (target == nullptr) target = Append(&root, group.Text(), nullptr);
        PlainNode* added = nullptr;
        for (TTreeNode* child = group.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            added = Append(target, child->Text(), child->Data());
        SortEverything(root);
        return added;
    }
    void Delete(PlainNode* node) {
        auto& siblings = node->parent->children;
        siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](const auto& n) { return n.get() == node; }));
    }
    PlainNode root;

private:
    static PlainNode* Append(PlainNode* parent, const std::string& text, void* data) {
        parent->children.push_back(std::make_unique<PlainNode>(PlainNode{text, data, parent, {}}));
        return parent->children.back().get();
    }
};

// Few texts, so that drops meet the same names again: letters that differ only in case, a record
// named like a group, an empty editor ID.
const std::vector<std::string> kGroupTexts = {"ACTI-Group", "BOOK-Group", "acti-Group", "Lamp", ""};
const std::vector<std::string> kRecordTexts = {"Lamp", "lamp", "ACTI-Group", "Torch", "", "b", "B", "\xE9p"};

class MergeListFastPath : public ::testing::TestWithParam<unsigned> {
protected:
    // Browser: two files of random groups, and top-level groups as a file without a header gives.
    void MakeBrowser(std::mt19937& random) {
        auto pick = [&](const std::vector<std::string>& texts) { return texts[random() % texts.size()]; };
        for (const char* file : {"one.esp", "two.esp"}) {
            TTreeNode* root = tree.File(file);
            for (int g = 0; g < 6; ++g) {
                TTreeNode* group = tree.Bare(root, pick(kGroupTexts));
                for (int r = static_cast<int>(random() % 5); r > 0; --r) {
                    TTreeNode* record = tree.Record(group, pick(kRecordTexts), 1);
                    if (random() % 6 == 0) tree.Bare(record, "CELL: X,Y  | H: 1");
                }
            }
        }
        TTreeNode* headerless = tree.Bare(nullptr, pick(kGroupTexts));
        tree.Record(tree.Record(headerless, pick(kGroupTexts), 1), pick(kRecordTexts), 1);
        for (TTreeNode* node = browser.GetFirstNode(); node != nullptr; node = node->GetNext()) sources.push_back(node);
    }

    void ExpectSameLists(const PlainNode* plainAdded) {
        std::vector<PlainNode*> plain;
        Preorder(model.root, plain);
        TTreeNodes& list = *form.TreeView2->Items();
        ASSERT_EQ(list.Count(), static_cast<int>(plain.size()));
        TTreeNode* node = list.GetFirstNode();
        TTreeNode* added = nullptr;
        for (std::size_t i = 0; i < plain.size(); ++i, node = node->GetNext()) {
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(node->Text(), plain[i]->text) << "node " << i;
            ASSERT_EQ(node->Data(), plain[i]->data) << "node " << i;
            ASSERT_EQ(node->Count(), static_cast<int>(plain[i]->children.size())) << "node " << i;
            ASSERT_EQ(list.Item(static_cast<int>(i)), node) << "index " << i;
            const TTreeNode* sibling =
                node->Parent() != nullptr ? node->Parent()->Item(node->Index()) : list.TopItem(node->Index());
            ASSERT_EQ(sibling, node) << "position among siblings of node " << i;
            if (plain[i] == plainAdded) added = node;
        }
        EXPECT_EQ(node, nullptr);
        if (plainAdded != nullptr) {
            EXPECT_EQ(form.AddedNode, added) << "AddedNode";
        }
    }

    FormHarness harness;
    TForm1& form = *harness.form;
    BrowserTree tree{form};
    TTreeNodes& browser = *form.TreeView1->Items();
    std::vector<TTreeNode*> sources;
    PlainMergeList model;
};

TEST_P(MergeListFastPath, AgreesWithScanAndFullSort) {
    std::mt19937 random(GetParam());
    MakeBrowser(random);
    PlainNode* plainAdded = nullptr;
    for (int step = 0; step < 300; ++step) {
        TTreeNodes& list = *form.TreeView2->Items();
        if (random() % 5 == 0 && list.Count() > 0) {
            // The Delete key on a random entry: one with children goes, and a group entry without.
            const int index = static_cast<int>(random() % static_cast<unsigned>(list.Count()));
            std::vector<PlainNode*> plain;
            Preorder(model.root, plain);
            form.TreeView2->SetSelected(list.Item(index));
            Word key = VK_DELETE;
            form.TreeView2->OnKeyDown(form.TreeView2, key, 0);
            PlainNode* removed = plain[static_cast<std::size_t>(index)];
            if (!removed->children.empty() || removed->parent == &model.root) {
                if (plainAdded != nullptr) {
                    for (PlainNode* up = plainAdded; up != nullptr; up = up->parent)
                        if (up == removed) plainAdded = nullptr;
                }
                model.Delete(removed);
            }
        } else {
            TTreeNode* source = sources[random() % sources.size()];
            DragAndDrop(harness, source);
            if (source->Level() == 1) {
                if (PlainNode* added = model.Drop(*source)) plainAdded = added;
            }
        }
        // Not after every step, so that sorts asked for by several drops are done in one.
        if (random() % 4 == 0) ExpectSameLists(plainAdded);
        if (HasFatalFailure()) return;
    }
    ExpectSameLists(plainAdded);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MergeListFastPath, ::testing::Range(1u, 41u));

}  // namespace
