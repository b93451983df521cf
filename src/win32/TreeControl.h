// The tree view: a SysTreeView32 that follows its TTreeView without a copy of the tree. Items are
// inserted for the top level and, under a node, when the node is first expanded (the tree asks
// for texts and child counts when it draws), so a file of a million records costs what is shown.
// The user's doings go to the control: a click selects the node and raises OnClick, a key raises
// OnKeyDown, a tree in automatic drag mode starts a drag of the pressed node, a tree with an
// OnDragOver handler takes the drops of the form's own drags, and a right click on a node of a
// tree with a pop-up menu selects the node and shows the menu.
#pragma once

#include "forms/ComCtrls.h"
#include "win32/ControlView.h"
#include "win32/DragImage.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

class TreeControl : public ControlView, public TTreeObserver {
public:
    TreeControl(TTreeView& tree, HWND parent);
    ~TreeControl() override;  // the node list is left without an observer

    TTreeView& Tree() const { return tree_; }
    // The item that shows node; nullptr while the node is not inserted (its parent never expanded).
    HTREEITEM ItemOf(const TTreeNode* node) const;
    static TTreeNode* NodeOf(HWND tree, HTREEITEM item);

    LRESULT Notify(const NMHDR& header) override;

    void RowsInserting(TTreeNode*, int, int) override {}
    void RowsInserted(TTreeNode* parent, int first, int last) override;
    void RowsRemoving(TTreeNode* parent, int first, int last) override;
    void RowsRemoved(TTreeNode* parent, int first, int last) override;
    void LayoutChanging() override {}
    void LayoutChanged() override;
    void NodeChanged(TTreeNode* node) override;

    // As a drop target: the form's drag from source moves over this tree at a point of its client
    // area; true when it may be dropped there.
    bool DragOver(TControl& source, POINT client, TDragState state);
    void Drop(TControl& source, POINT client);

protected:
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void Refresh() override { ShowSelected(); }
    void Style() override;

private:
    TTreeNode* Sibling(TTreeNode* parent, int row) const;
    void Insert(TTreeNode* node, HTREEITEM after);
    void Fill(const TTreeNode* node);  // inserts the node's children, once
    bool Filled(const TTreeNode* parent) const { return parent == nullptr || filled_.count(parent) > 0; }
    HTREEITEM Reveal(TTreeNode* node);  // the node's item, its ancestors filled as needed
    void ShowSelected();
    void Click();
    bool KeyDown(WPARAM key);
    void ShowPopupMenu();

    void StartDrag(TTreeNode* pressed);
    void MoveDrag(POINT client);
    void EndDrag(bool dropped, POINT client);
    TreeControl* DropTargetAt(POINT screen, POINT& targetClient) const;

    TTreeView& tree_;
    std::unordered_map<const TTreeNode*, HTREEITEM> items_;
    std::unordered_set<const TTreeNode*> filled_;
    bool syncing_ = false;  // the view changes its own selection to show the control's
    POINT pressedAt_{};     // where the mouse went down last, for the click it becomes
    std::wstring shownText_;

    struct Drag {
        bool active = false;
        TreeControl* over = nullptr;  // the drop target under the mouse
        bool accepted = false;        // its answer to the last move
        std::unique_ptr<DragImage> image;
    } drag_;
};

// The view of a tree view control; nullptr when control is of another kind.
std::unique_ptr<ControlView> MakeTreeView(TControl& control, HWND parent);
