// The merge list: group nodes of the file browser are dropped onto it and gathered by name; the
// Delete key removes a whole group entry, also one without records. A file node's menu, or the Insert key on it, drops each
// of its group nodes in turn.
#include "app/StatusTexts.h"
#include "app/Unit1.h"

#include <algorithm>
#include <string>

void TForm1::TreeView2DragOver(TObject*, TObject*, int, int, TDragState, bool& Accept) {
    StatusBar1->SetSimpleText(std::string(StatusDragging));
    Accept = true;
}

void TForm1::TreeView2DragDrop(TObject*, TObject*, int, int) { DropOnMergeList(TreeView1->Selected()); }

void TForm1::DropOnMergeList(TTreeNode* group) {
    TTreeNodes& mergeList = *TreeView2->Items();
    if (group != nullptr && group->Level() != 1) {
        StatusBar1->SetSimpleText(std::string(StatusOnlyGroupsMerge));
    } else if (group != nullptr) {
        DroppedGroupNodes.push_back(group);
        // The last node of that text in index order, at any level ("Drops that scale" in docs/behaviour.md).
        TTreeNode* target = mergeList.FindLastWithText(group->Text());
        if (target == nullptr) target = mergeList.Add(nullptr, group->Text());
        const TTreeNode* last = nullptr;
        for (TTreeNode* source = group->GetFirstChild(); source != nullptr; source = source->GetNextSibling()) {
            AddedNode = mergeList.AddChild(target, source->Text());
            // The record object is shared with the file browser, never copied.
            if (source->Data() != nullptr) AddedNode->SetData(source->Data());
            last = source;
        }
        // The status tells of the last node added, as the drop's event shows no text before it.
        // A worldspace's cell groups stay behind; the status says so.
        if (last != nullptr) StatusBar1->SetSimpleText(AddedText(last->Text(), last->HasChildren()));
    }
    // Only what this drop added is sorted in; the rest is in order from the drops before.
    mergeList.AlphaSort(true);
}

void TForm1::TreeView2KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_DELETE) return;
    TTreeNode* entry = TreeView2->Selected();
    // A group entry goes with its records; single record entries cannot be removed.
    // docs/behaviour.md: A group entry without records can be deleted.
    if (entry == nullptr || !(entry->HasChildren() || entry->Level() == 0)) return;
    const std::string text = entry->Text();
    std::erase_if(DroppedGroupNodes, [&](const TTreeNode* group) { return group->Text() == text; });
    entry->DeleteChildren();
    entry->Delete();
}

// A click only selects, which the tree view does by itself.
void TForm1::TreeView2Click(TObject*) {}

// behaviour.md "Many files at once": every group of a file, as one drop of each would add it.
bool TForm1::IsFileNode(const TTreeNode* node) const {
    return node != nullptr && std::find(FileRootNodes.begin(), FileRootNodes.end(), node) != FileRootNodes.end();
}

void TForm1::AddEveryGroup(TTreeNode* file) {
    if (!IsFileNode(file)) return;
    for (TTreeNode* group = file->GetFirstChild(); group != nullptr; group = group->GetNextSibling())
        DropOnMergeList(group);
}

void TForm1::FileNodeMenuPopup(TObject*) { AddEveryGroupItem->Visible = IsFileNode(TreeView1->Selected()); }

void TForm1::AddEveryGroupItemClick(TObject*) { AddEveryGroup(TreeView1->Selected()); }

void TForm1::TreeView1KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_INSERT && IsFileNode(TreeView1->Selected())) AddEveryGroup(TreeView1->Selected());
}
