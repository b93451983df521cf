/*
 * Keeps a native tree view and a TTreeView in step, both ways. Changes of the nodes arrive through
 * the observer methods and are made to the items; clicks, keys and drags arrive through Notify and
 * Message and reach the control's handlers through CallHandler. items_ maps a node to its item and
 * filled_ holds the nodes whose children were inserted, so changes below an unfilled node need no
 * items. syncing_ marks selection changes that must not be taken for the user's. A drag is kept in
 * drag_ of the source tree, which asks the tree under the mouse whether it accepts.
 */
#include "win32/TreeControl.h"

#include "app/NodeText.h"
#include "win32/Appearance.h"
#include "win32/PopupMenu.h"
#include "win32/VirtualKeys.h"
#include "win32/WideText.h"

#include <windowsx.h>

namespace {
DWORD TreeStyle(const TTreeView& tree) {
    DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_NOTOOLTIPS;
    // With this style the tree sends no TVN_BEGINDRAG, so Notify has no drag to start.
    if (tree.DragMode != TDragMode::dmAutomatic) style |= TVS_DISABLEDRAGDROP;
    if (!tree.ReadOnly) style |= TVS_EDITLABELS;
    if (tree.TabStop) style |= WS_TABSTOP;
    return style;
}

// Each item of the tree carries its node as the item's parameter; the two casts between them.
LPARAM ParamOf(const TTreeNode* node) { return reinterpret_cast<LPARAM>(node); }
TTreeNode* NodeIn(LPARAM param) { return reinterpret_cast<TTreeNode*>(param); }

// The structure a notification of the tree comes with, of which the header is the first member;
// writable, since some notifications (the texts asked for while drawing) take their answer in it.
template <typename Notification>
Notification& Details(const NMHDR& header) {
    return const_cast<Notification&>(reinterpret_cast<const Notification&>(header));
}

// Negative when first stands before second, as the sort expects: indexes 2 and 5 give -3.
int CALLBACK ByNodeIndex(LPARAM first, LPARAM second, LPARAM) {
    return NodeIn(first)->Index() - NodeIn(second)->Index();
}
}  // namespace

TreeControl::TreeControl(TTreeView& tree, HWND parent)
    : ControlView(tree, MakeChildWindow(WC_TREEVIEWW, TreeStyle(tree), WS_EX_CLIENTEDGE, parent)), tree_(tree) {
    // Only the top level is inserted here; Fill brings in the deeper levels.
    for (int row = 0; row < tree_.Items()->TopCount(); ++row) Insert(tree_.Items()->TopItem(row), TVI_LAST);
    tree_.Items()->SetObserver(this);
}

TreeControl::~TreeControl() {
    // Another view may have become the observer since, and it must keep its place.
    if (tree_.Items()->Observer() == this) tree_.Items()->SetObserver(nullptr);
}

void TreeControl::Style() {
    ControlView::Style();
    TreeView_SetIndent(Handle(), Scaled(tree_.Indent, Dpi()));
    TreeView_SetBkColor(Handle(), ColorOf(tree_.Color));
}

HTREEITEM TreeControl::ItemOf(const TTreeNode* node) const {
    const auto found = items_.find(node);
    return found != items_.end() ? found->second : nullptr;
}

// The way back from ItemOf: the node is read from the item's own parameter, not looked up in
// items_. Gives nullptr for a null item or when the tree does not know it.
TTreeNode* TreeControl::NodeOf(HWND tree, HTREEITEM item) {
    if (item == nullptr) return nullptr;
    TVITEMW asked{};
    asked.mask = TVIF_PARAM;
    asked.hItem = item;
    return TreeView_GetItem(tree, &asked) ? NodeIn(asked.lParam) : nullptr;
}

// A null parent stands for the top level, as in the observer calls.
TTreeNode* TreeControl::Sibling(TTreeNode* parent, int row) const {
    return parent != nullptr ? parent->Item(row) : tree_.Items()->TopItem(row);
}

// The parent must have its item already: a null hParent would put the node at the root. Text and
// child count are left as callbacks, which Notify answers from the node, so the item holds no copy
// that could go stale.
void TreeControl::Insert(TTreeNode* node, HTREEITEM after) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = node->Parent() != nullptr ? ItemOf(node->Parent()) : TVI_ROOT;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText = LPSTR_TEXTCALLBACKW;
    insert.item.cChildren = I_CHILDRENCALLBACK;
    insert.item.lParam = ParamOf(node);
    if (HTREEITEM item = TreeView_InsertItem(Handle(), &insert)) items_[node] = item;
}

// behaviour.md "The window on Windows": children are inserted when their parent is first expanded.
void TreeControl::Fill(const TTreeNode* node) {
    // The node is marked before its children go in, and a second call stops here; otherwise
    // expanding it again would insert them twice.
    if (!filled_.insert(node).second) return;
    for (int row = 0; row < node->Count(); ++row) Insert(node->Item(row), TVI_LAST);
}

// Climbs until it meets an ancestor that has an item, then fills downwards on the way back. For a
// node two levels below a shown one, the upper level is filled first, since Insert needs the
// parent's item. A top-level node without an item gives nullptr.
HTREEITEM TreeControl::Reveal(TTreeNode* node) {
    if (HTREEITEM item = ItemOf(node)) return item;
    if (node->Parent() == nullptr || Reveal(node->Parent()) == nullptr) return nullptr;
    Fill(node->Parent());
    return ItemOf(node);
}

void TreeControl::RowsInserted(TTreeNode* parent, int first, int last) {
    if (!Filled(parent)) {
        // Not shown yet: the parent's item, if any, may now have to draw the button of a parent.
        RECT area;
        if (HTREEITEM item = ItemOf(parent); item != nullptr && TreeView_GetItemRect(Handle(), item, &area, FALSE)) {
            InvalidateRect(Handle(), &area, TRUE);
        }
        return;
    }
    // Each new item goes behind the one before it. For rows 2 to 3, row 2 goes after the item of
    // row 1 and row 3 after the new item of row 2.
    HTREEITEM after = first == 0 ? TVI_FIRST : ItemOf(Sibling(parent, first - 1));
    for (int row = first; row <= last; ++row) {
        TTreeNode* node = Sibling(parent, row);
        Insert(node, after);
        after = ItemOf(node);
    }
}

// Runs while the nodes are still in their rows, so Sibling finds them. Deleting an item makes the
// tree send TVN_DELETEITEMW for it and for the items below it, and Notify then clears items_ and
// filled_.
void TreeControl::RowsRemoving(TTreeNode* parent, int first, int last) {
    if (!Filled(parent)) return;
    syncing_ = true;  // the tree selects another item when the selected one goes: not the user's doing
    for (int row = first; row <= last; ++row) {
        if (HTREEITEM item = ItemOf(Sibling(parent, row))) TreeView_DeleteItem(Handle(), item);
    }
    syncing_ = false;
}

// The deletion may have moved the tree's own selection; now that the rows are gone, it is set back
// to the control's.
void TreeControl::RowsRemoved(TTreeNode*, int, int) { ShowSelected(); }

// The nodes are in their new order already; every level the view shows is put in the same.
void TreeControl::LayoutChanged() {
    TVSORTCB sort{};
    sort.lpfnCompare = ByNodeIndex;
    sort.hParent = TVI_ROOT;
    TreeView_SortChildrenCB(Handle(), &sort, 0);
    for (const TTreeNode* node : filled_) {
        // One structure serves all levels, with only hParent changed; a filled node that has no
        // item is passed over.
        if ((sort.hParent = ItemOf(node)) != nullptr) TreeView_SortChildrenCB(Handle(), &sort, 0);
    }
}

// Setting the callback text again makes the tree redraw the item and ask for its text anew. A node
// without an item needs nothing, as its text is read when it is first drawn.
void TreeControl::NodeChanged(TTreeNode* node) {
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = ItemOf(node);
    item.pszText = LPSTR_TEXTCALLBACKW;
    if (item.hItem != nullptr) TreeView_SetItem(Handle(), &item);
}

void TreeControl::ShowSelected() {
    TTreeNode* node = tree_.Selected();
    // The selected node may lie under parents that were never expanded, so its item is made first.
    // No selected node gives a null item, which clears the tree's selection.
    HTREEITEM wanted = node != nullptr ? Reveal(node) : nullptr;
    if (TreeView_GetSelection(Handle()) == wanted) return;
    // Selecting sends TVN_SELCHANGEDW before the call returns; the flag keeps that from being
    // written back to the control.
    syncing_ = true;
    TreeView_SelectItem(Handle(), wanted);
    syncing_ = false;
}

LRESULT TreeControl::Notify(const NMHDR& header) {
    switch (header.code) {
        case TVN_GETDISPINFOW: {
            TVITEMW& item = Details<NMTVDISPINFOW>(header).item;
            const TTreeNode* node = NodeIn(item.lParam);
            if (item.mask & TVIF_TEXT) {
                // The tree reads the text after Notify has returned, so it must lie in a member; a
                // local string would be gone by then.
                shownText_ = Widen(NodeTextToUtf8(*node));
                item.pszText = shownText_.data();
            }
            // Taken from the node and not from the items, so a node not yet filled still gets its
            // button and can be expanded.
            if (item.mask & TVIF_CHILDREN) item.cChildren = node->HasChildren() ? 1 : 0;
            return 0;
        }
        case TVN_ITEMEXPANDINGW: {
            const auto& change = Details<NMTREEVIEWW>(header);
            // The children go in before the tree opens the node; FALSE then lets the expansion go
            // on.
            if (change.action & TVE_EXPAND) Fill(NodeIn(change.itemNew.lParam));
            return FALSE;
        }
        case TVN_DELETEITEMW: {
            // The node serves only as a key here and is not read.
            const TTreeNode* node = NodeIn(Details<NMTREEVIEWW>(header).itemOld.lParam);
            items_.erase(node);
            filled_.erase(node);
            return 0;
        }
        case TVN_SELCHANGEDW: {
            TTreeNode* node = NodeIn(Details<NMTREEVIEWW>(header).itemNew.lParam);
            // Leaves out changes made by the view itself and a node the control has selected
            // already, so the two do not call each other in a circle.
            if (!syncing_ && node != tree_.Selected()) tree_.SetSelected(node);
            return 0;
        }
        case TVN_BEGINDRAGW:
            if (tree_.DragMode == TDragMode::dmAutomatic) {
                StartDrag(NodeIn(Details<NMTREEVIEWW>(header).itemNew.lParam));
            }
            return 0;
        case NM_CLICK:
            Click();
            return 0;
        case NM_RCLICK:
            ShowPopupMenu();
            return TRUE;  // the menu is shown: no WM_CONTEXTMENU
        default:
            return 0;
    }
}

// NM_CLICK carries no position, so the point kept at WM_LBUTTONDOWN is tested. The tree also names
// an item for its button, its indent and the space beside it; TVHT_ONITEM keeps the click to the
// icon and the text. The node is selected before OnClick runs, so the handler finds it as the
// selection.
void TreeControl::Click() {
    TVHITTESTINFO hit{};
    hit.pt = pressedAt_;
    HTREEITEM item = TreeView_HitTest(Handle(), &hit);
    if (item == nullptr || !(hit.flags & TVHT_ONITEM)) return;
    TTreeNode* node = NodeOf(Handle(), item);
    CallHandler([this, node] {
        tree_.SetSelected(node);
        if (tree_.OnClick) tree_.OnClick(&tree_);
    });
}

// The menu is the form's: it says which of its items it offers for the node now selected.
void TreeControl::ShowPopupMenu() {
    if (tree_.PopupMenu == nullptr) return;
    const DWORD at = GetMessagePos();
    // Screen coordinates are signed, being negative on a monitor left of the main one: a low word
    // of 0xFFF6 is read as -10, not 65526.
    POINT screen{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    TVHITTESTINFO hit{};
    hit.pt = screen;
    ScreenToClient(Handle(), &hit.pt);
    HTREEITEM item = TreeView_HitTest(Handle(), &hit);
    if (item == nullptr || !(hit.flags & TVHT_ONITEM)) return;
    TTreeNode* node = NodeOf(Handle(), item);
    std::vector<TMenuItem*> items;
    // The selection must be set before Popup, which picks its items by it.
    CallHandler([&] {
        tree_.SetSelected(node);
        items = tree_.PopupMenu->Popup();
    });
    if (items.empty()) return;
    if (TMenuItem* chosen = ChooseFromPopupMenu(items, Handle(), screen)) CallHandler([chosen] { chosen->Click(); });
}

// Escape during a drag ends it without a drop and does not reach OnKeyDown. Otherwise the handler
// gets the key by reference and sets it to 0 to keep it from the tree.
bool TreeControl::KeyDown(WPARAM code) {
    if (drag_.active && code == VK_ESCAPE) {
        EndDrag(false, POINT{});
        return true;
    }
    if (!tree_.OnKeyDown) return false;
    Word key = static_cast<Word>(code);
    CallHandler([this, &key] { tree_.OnKeyDown(&tree_, key, CurrentShiftState()); });
    return key == 0;  // the handler swallowed the key
}

// True means the message is dealt with here. The press is only noted and stays with the tree,
// which needs it for its own selecting and drag detection; moves and the release are taken only
// during a drag.
bool TreeControl::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    result = 0;
    switch (message) {
        case WM_LBUTTONDOWN:
            pressedAt_ = at;
            return false;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return KeyDown(wParam);
        case WM_MOUSEMOVE:
            if (!drag_.active) return false;
            MoveDrag(at);
            return true;
        case WM_LBUTTONUP:
            if (!drag_.active) return false;
            EndDrag(true, at);
            return true;
        case WM_CAPTURECHANGED:
            drag_ = Drag{};  // the drag ends without a drop when something else takes the mouse
            return false;
        default:
            return false;
    }
}

// As the drag begins, the pressed node becomes the selected one: a drop handler takes what is
// dropped from the source's selection.
void TreeControl::StartDrag(TTreeNode* pressed) {
    tree_.SetSelected(pressed);
    POINT screen;
    GetCursorPos(&screen);
    drag_ = Drag{true, nullptr, false, std::make_unique<DragImage>(Handle(), Widen(NodeTextToUtf8(*pressed)), screen)};
    // With the capture, moves and the release come to this window even when the mouse is over
    // another tree.
    SetCapture(Handle());
}

// Finds the tree under the mouse, which may be the source itself; one without OnDragOver is no
// target. targetClient is set only when a tree is returned.
TreeControl* TreeControl::DropTargetAt(POINT screen, POINT& targetClient) const {
    auto* target = dynamic_cast<TreeControl*>(ControlView::Of(WindowFromPoint(screen)));
    if (target == nullptr || !target->tree_.OnDragOver) return nullptr;
    targetClient = screen;
    ScreenToClient(target->Handle(), &targetClient);
    return target;
}

void TreeControl::MoveDrag(POINT client) {
    POINT screen = client, targetClient{};
    ClientToScreen(Handle(), &screen);
    TreeControl* target = DropTargetAt(screen, targetClient);
    // A target gets dsDragEnter on the first move over it and dsDragMove on the following ones;
    // coming back after leaving it counts as entering again.
    const TDragState state = target != drag_.over ? TDragState::dsDragEnter : TDragState::dsDragMove;
    drag_.over = target;
    drag_.image->MoveTo(screen);
    drag_.accepted = target != nullptr && target->DragOver(tree_, targetClient, state);
    SetCursor(LoadCursorW(nullptr, drag_.accepted ? IDC_ARROW : IDC_NO));
}

void TreeControl::EndDrag(bool dropped, POINT client) {
    // The state is moved out first because ReleaseCapture sends WM_CAPTURECHANGED, where Message
    // resets drag_; the answer of the last move is still needed below.
    Drag drag = std::move(drag_);
    drag_ = Drag{};
    drag.image.reset();
    ReleaseCapture();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    if (!dropped) return;
    POINT screen = client, targetClient{};
    ClientToScreen(Handle(), &screen);
    TreeControl* target = DropTargetAt(screen, targetClient);
    // Drops only on the tree that accepted the last move; a release over another tree, which was
    // never asked, does nothing.
    if (target != nullptr && target == drag.over && drag.accepted) target->Drop(tree_, targetClient);
}

// Acceptance is the default, and the handler refuses by clearing accept. OnDragOver must be set,
// which DropTargetAt has checked.
bool TreeControl::DragOver(TControl& source, POINT client, TDragState state) {
    bool accept = true;
    CallHandler([&] { tree_.OnDragOver(&tree_, &source, client.x, client.y, state, accept); });
    return accept;
}

void TreeControl::Drop(TControl& source, POINT client) {
    if (!tree_.OnDragDrop) return;
    CallHandler([&] { tree_.OnDragDrop(&tree_, &source, client.x, client.y); });
}

std::unique_ptr<ControlView> MakeTreeView(TControl& control, HWND parent) {
    auto* tree = dynamic_cast<TTreeView*>(&control);
    if (tree == nullptr) return nullptr;
    return std::make_unique<TreeControl>(*tree, parent);
}
