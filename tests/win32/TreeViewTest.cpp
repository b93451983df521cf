// The two trees in the window: the view follows the node list without a copy, inserting a node's
// children when it is first expanded, and clicks, drags, drops and keys reach the control's events.
#include "Win32Harness.h"
#include "win32/OwnClasses.h"
#include "win32/TreeControl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct TreeHarness : Win32Harness {
    HWND View(const TTreeView* tree) const { return Find(tree); }
    HTREEITEM ItemOf(const TTreeView* tree, const TTreeNode* node) const {
        return static_cast<TreeControl*>(ControlView::Of(View(tree)))->ItemOf(node);
    }
    // The centre of a node's row in its tree's client area; the node is made visible first.
    POINT RowPoint(const TTreeView* tree, const TTreeNode* node) const {
        HTREEITEM item = ItemOf(tree, node);
        TreeView_EnsureVisible(View(tree), item);
        RECT row{};
        TreeView_GetItemRect(View(tree), item, &row, TRUE);
        return POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    }
    // A point of the merge list in the file browser's client area, where the mouse moves while the
    // file browser has it captured.
    POINT OverMergeList(POINT inMergeList) const {
        MapWindowPoints(View(form.TreeView2), View(form.TreeView1), &inMergeList, 1);
        return inMergeList;
    }
    // Presses on a node of tree and moves past the drag distance before the tree looks.
    void PressAndMove(const TTreeView* tree, const TTreeNode* node, int move) const {
        const POINT at = RowPoint(tree, node);
        PostMessageW(View(tree), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + move, at.y));
        PostMessageW(View(tree), WM_LBUTTONUP, 0, MAKELPARAM(at.x + move, at.y));  // ends a press that started no drag
        SendMessageW(View(tree), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }
    void DragFrom(const TTreeNode* node) const { PressAndMove(form.TreeView1, node, 30); }
    void MoveTo(POINT inBrowser) const {
        SendMessageW(View(form.TreeView1), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inBrowser.x, inBrowser.y));
    }
    void ReleaseAt(POINT inBrowser) const {
        SendMessageW(View(form.TreeView1), WM_LBUTTONUP, 0, MAKELPARAM(inBrowser.x, inBrowser.y));
    }
    bool Dragging() const { return GetCapture() == View(form.TreeView1); }
    // The window that shows the dragged node's text; nullptr when none is shown.
    static HWND DragImage() {
        HWND image = FindWindowW(kDragImageClass, nullptr);
        return image != nullptr && IsWindowVisible(image) ? image : nullptr;
    }
    // The mouse at a point of the file browser's client area holds the drag image there.
    bool ImageHeldAt(POINT inBrowser) const {
        RECT shown{};
        ClientToScreen(View(form.TreeView1), &inBrowser);
        return DragImage() != nullptr && GetWindowRect(DragImage(), &shown) && PtInRect(&shown, inBrowser);
    }
};

std::wstring ItemText(HWND tree, HTREEITEM item) {
    wchar_t text[512] = {};
    TVITEMW asked{};
    asked.mask = TVIF_TEXT;
    asked.hItem = item;
    asked.pszText = text;
    asked.cchTextMax = 512;
    TreeView_GetItem(tree, &asked);
    return text;
}

// The texts of the items under parent (TVI_ROOT for the top level), in the order shown.
std::vector<std::wstring> Shown(HWND tree, HTREEITEM parent) {
    std::vector<std::wstring> texts;
    HTREEITEM item = parent == TVI_ROOT ? TreeView_GetRoot(tree) : TreeView_GetChild(tree, parent);
    for (; item != nullptr; item = TreeView_GetNextSibling(tree, item)) texts.push_back(ItemText(tree, item));
    return texts;
}

bool ShowsButton(HWND tree, HTREEITEM item) {
    TVITEMW asked{};
    asked.mask = TVIF_CHILDREN;
    asked.hItem = item;
    TreeView_GetItem(tree, &asked);
    return asked.cChildren != 0;
}

bool Expanded(HWND tree, HTREEITEM item) {
    return (TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

}  // namespace

TEST(Win32Tree, NodesShowWithTheirTextsAndChildrenAreInsertedWhenTheirParentIsFirstExpanded) {
    TreeHarness h;
    TTreeNodes* items = h.form.TreeView1->Items();
    HWND view = h.View(h.form.TreeView1);
    TTreeNode* file = items->AddChild(nullptr, "C:\\p\\\xC3\xA9t\xC3\xA9.esp");  // a path is UTF-8
    TTreeNode* group = items->AddChild(file, "ACTI-Group");
    TTreeNode* record = items->AddChild(group, "Caf\xE9");  // an editor ID is Windows-1252
    items->AddChild(group, "<b>Chair</b>");
    for (int i = 0; i < 1000; ++i) items->AddChild(group, "Record" + std::to_string(i));

    // Only the file node is an item yet; it shows the button of a node with children.
    EXPECT_EQ(TreeView_GetCount(view), 1u);
    EXPECT_EQ(Shown(view, TVI_ROOT), std::vector<std::wstring>{L"C:\\p\\\u00E9t\u00E9.esp"});
    EXPECT_TRUE(ShowsButton(view, h.ItemOf(h.form.TreeView1, file)));
    EXPECT_EQ(h.ItemOf(h.form.TreeView1, group), nullptr);

    TreeView_Expand(view, h.ItemOf(h.form.TreeView1, file), TVE_EXPAND);
    ASSERT_NE(h.ItemOf(h.form.TreeView1, group), nullptr);
    EXPECT_EQ(TreeView_GetCount(view), 2u);
    EXPECT_EQ(h.ItemOf(h.form.TreeView1, record), nullptr);

    TreeView_Expand(view, h.ItemOf(h.form.TreeView1, group), TVE_EXPAND);
    EXPECT_EQ(TreeView_GetCount(view), 1004u);
    const std::vector<std::wstring> records = Shown(view, h.ItemOf(h.form.TreeView1, group));
    ASSERT_EQ(records.size(), 1002u);
    EXPECT_EQ(records[0], L"Caf\u00E9");
    EXPECT_EQ(records[1], L"<b>Chair</b>");
    EXPECT_EQ(TreeControl::NodeOf(view, h.ItemOf(h.form.TreeView1, record)), record);
    EXPECT_FALSE(ShowsButton(view, h.ItemOf(h.form.TreeView1, record)));
    EXPECT_FALSE(GetWindowLongW(view, GWL_STYLE) & TVS_EDITLABELS);  // read-only node texts

    // A node added under a parent the view has expanded shows at once, in its place.
    items->AddChild(file, "WRLD-Group");
    EXPECT_EQ(Shown(view, h.ItemOf(h.form.TreeView1, file)), (std::vector<std::wstring>{L"ACTI-Group", L"WRLD-Group"}));
    EXPECT_EQ(TreeView_GetCount(h.View(h.form.TreeView2)), 0u);
}

TEST(Win32Tree, ASortKeepsTheViewOnTheSameNodes) {
    TreeHarness h;
    TTreeNodes* items = h.form.TreeView2->Items();
    HWND view = h.View(h.form.TreeView2);
    TTreeNode* world = items->Add(nullptr, "WRLD-Group");
    TTreeNode* tamriel = items->AddChild(world, "Tamriel");
    items->AddChild(world, "SEWorld");
    TTreeNode* acti = items->Add(nullptr, "ACTI-Group");
    items->AddChild(acti, "Chair");
    TreeView_Expand(view, h.ItemOf(h.form.TreeView2, world), TVE_EXPAND);
    h.form.TreeView2->SetSelected(tamriel);

    items->AlphaSort(true);

    EXPECT_EQ(Shown(view, TVI_ROOT), (std::vector<std::wstring>{L"ACTI-Group", L"WRLD-Group"}));
    EXPECT_EQ(Shown(view, h.ItemOf(h.form.TreeView2, world)), (std::vector<std::wstring>{L"SEWorld", L"Tamriel"}));
    EXPECT_TRUE(Expanded(view, h.ItemOf(h.form.TreeView2, world)));
    EXPECT_FALSE(Expanded(view, h.ItemOf(h.form.TreeView2, acti)));
    EXPECT_EQ(TreeView_GetSelection(view), h.ItemOf(h.form.TreeView2, tamriel));
    EXPECT_EQ(h.form.TreeView2->Selected(), tamriel);
}

TEST(Win32Tree, DeletedNodesLeaveTheViewAndTheSelection) {
    TreeHarness h;
    TTreeNodes* items = h.form.TreeView2->Items();
    HWND view = h.View(h.form.TreeView2);
    TTreeNode* acti = items->Add(nullptr, "ACTI-Group");
    items->AddChild(acti, "Chair");
    TTreeNode* book = items->Add(nullptr, "BOOK-Group");
    TTreeNode* novel = items->AddChild(book, "Novel");
    h.form.TreeView2->SetSelected(novel);  // selecting shows the node, its parent expanded
    ASSERT_EQ(TreeView_GetSelection(view), h.ItemOf(h.form.TreeView2, novel));
    EXPECT_TRUE(Expanded(view, h.ItemOf(h.form.TreeView2, book)));

    book->DeleteChildren();
    book->Delete();

    EXPECT_EQ(Shown(view, TVI_ROOT), std::vector<std::wstring>{L"ACTI-Group"});
    EXPECT_EQ(TreeView_GetCount(view), 1u);
    EXPECT_EQ(h.form.TreeView2->Selected(), nullptr);
    EXPECT_EQ(TreeView_GetSelection(view), nullptr);
}

TEST(Win32Tree, AClickSelectsTheNodeAndThenRaisesOnClick) {
    TreeHarness h;
    TTreeNode* file = h.form.TreeView1->Items()->AddChild(nullptr, "Blank.esm");
    TTreeNode* group = h.form.TreeView1->Items()->AddChild(file, "GMST-Group");
    h.form.TreeView1->SetSelected(group);
    h.form.TreeView1->SetSelected(nullptr);
    TObject* sender = nullptr;
    TTreeNode* selectedAtClick = nullptr;
    h.form.TreeView1->OnClick = [&](TObject* s) {
        sender = s;
        selectedAtClick = h.form.TreeView1->Selected();
    };
    ClickAt(h.View(h.form.TreeView1), h.RowPoint(h.form.TreeView1, group));
    EXPECT_EQ(sender, h.form.TreeView1);
    EXPECT_EQ(selectedAtClick, group);
    EXPECT_FALSE(h.Dragging());
}

// Only the file browser starts drags: a press on a node and a move past the drag distance. The
// pressed node becomes the selected one as the drag begins.
TEST(Win32TreeDrag, PressAndMoveOnTheFileBrowserStartsADragOfThePressedNode) {
    struct Case {
        bool fileBrowser;
        int move;
        bool drags;
    };
    for (const Case& c : {Case{true, 30, true}, Case{true, 1, false}, Case{false, 30, false}}) {
        SCOPED_TRACE(testing::Message() << "file browser " << c.fileBrowser << ", move " << c.move);
        TreeHarness h;
        TTreeView* tree = c.fileBrowser ? h.form.TreeView1 : h.form.TreeView2;
        TTreeNode* first = tree->Items()->Add(nullptr, "ACTI-Group");
        TTreeNode* second = tree->Items()->Add(nullptr, "BOOK-Group");
        tree->SetSelected(first);
        h.PressAndMove(tree, second, c.move);
        EXPECT_EQ(GetCapture() == h.View(tree), c.drags);
        if (c.drags) {
            EXPECT_EQ(tree->Selected(), second);
        }
        ReleaseCapture();
        MSG stale;  // what the tree did not take
        while (PeekMessageW(&stale, h.View(tree), WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        }
    }
}

TEST(Win32TreeDrop, ADropOnTheMergeListReachesOnDragDropWithThePressedNodeSelected) {
    TreeHarness h;
    TTreeNode* file = h.form.TreeView1->Items()->AddChild(nullptr, "Blank.esm");
    TTreeNode* acti = h.form.TreeView1->Items()->AddChild(file, "ACTI-Group");
    TTreeNode* book = h.form.TreeView1->Items()->AddChild(file, "BOOK-Group");
    h.form.TreeView1->SetSelected(acti);
    struct Dropped {
        TObject *sender = nullptr, *source = nullptr;
        int x = -1, y = -1;
        TTreeNode* selected = nullptr;
        int calls = 0;
    } dropped;
    std::vector<TDragState> states;
    h.form.TreeView2->OnDragOver = [&](TObject*, TObject*, int, int, TDragState state, bool&) {
        states.push_back(state);
    };
    h.form.TreeView2->OnDragDrop = [&](TObject* sender, TObject* source, int x, int y) {
        dropped = {sender, source, x, y, h.form.TreeView1->Selected(), dropped.calls + 1};
    };

    h.DragFrom(book);
    ASSERT_TRUE(h.Dragging());
    h.MoveTo(h.OverMergeList(POINT{30, 40}));
    h.MoveTo(h.OverMergeList(POINT{31, 40}));
    EXPECT_EQ(states, (std::vector<TDragState>{TDragState::dsDragEnter, TDragState::dsDragMove}));
    // The node's text follows the mouse, in a window that lets the drop through to the merge list.
    EXPECT_TRUE(h.ImageHeldAt(h.OverMergeList(POINT{31, 40})));
    wchar_t shownText[32] = {};
    GetWindowTextW(TreeHarness::DragImage(), shownText, 32);
    EXPECT_EQ(std::wstring(shownText), L"BOOK-Group");
    h.ReleaseAt(h.OverMergeList(POINT{32, 41}));
    EXPECT_FALSE(h.Dragging());
    EXPECT_EQ(TreeHarness::DragImage(), nullptr);
    EXPECT_EQ(dropped.calls, 1);
    EXPECT_EQ(dropped.sender, h.form.TreeView2);
    EXPECT_EQ(dropped.source, h.form.TreeView1);
    EXPECT_EQ(dropped.selected, book);
    EXPECT_EQ(std::make_pair(dropped.x, dropped.y), std::make_pair(32, 41));  // in the merge list's client area

    // A release elsewhere ends the drag without a drop; so does the Escape key.
    h.DragFrom(acti);
    h.MoveTo(h.OverMergeList(POINT{30, 40}));
    h.MoveTo(POINT{20, 20});
    h.ReleaseAt(POINT{20, 20});
    EXPECT_FALSE(h.Dragging());
    h.DragFrom(acti);
    h.MoveTo(h.OverMergeList(POINT{30, 40}));
    SendMessageW(h.View(h.form.TreeView1), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(h.Dragging());
    EXPECT_EQ(TreeHarness::DragImage(), nullptr);
    h.ReleaseAt(h.OverMergeList(POINT{30, 40}));
    EXPECT_EQ(dropped.calls, 1);
}

TEST(Win32TreeDrop, ADragTheHandlerRefusesIsNotDropped) {
    TreeHarness h;
    TTreeNode* file = h.form.TreeView1->Items()->AddChild(nullptr, "Blank.esm");
    TTreeNode* acti = h.form.TreeView1->Items()->AddChild(file, "ACTI-Group");
    int calls = 0, drops = 0;
    TObject* source = nullptr;
    h.form.TreeView2->OnDragOver = [&](TObject*, TObject* s, int, int, TDragState, bool& accept) {
        ++calls;
        source = s;
        accept = false;
    };
    h.form.TreeView2->OnDragDrop = [&](TObject*, TObject*, int, int) { ++drops; };
    h.form.TreeView1->SetSelected(acti);
    h.DragFrom(acti);
    h.MoveTo(h.OverMergeList(POINT{20, 20}));
    h.ReleaseAt(h.OverMergeList(POINT{20, 20}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(source, h.form.TreeView1);
    EXPECT_EQ(drops, 0);
}

TEST(Win32TreeKeys, KeysInTheMergeListReachOnKeyDownWithVirtualKeyAndShiftState) {
    struct Case {
        Word code;
        std::vector<int> held;
        TShiftState shift;
    };
    const auto ss = [](TShiftStateFlag flag) { return static_cast<TShiftState>(flag); };
    const Case cases[] = {
        {VK_DELETE, {}, 0},
        {VK_DELETE, {VK_SHIFT}, ss(TShiftStateFlag::ssShift)},
        {VK_DELETE, {VK_CONTROL, VK_MENU}, ss(TShiftStateFlag::ssCtrl) | ss(TShiftStateFlag::ssAlt)},
        {'A', {}, 0},
        {VK_F5, {}, 0},
        {VK_RETURN, {}, 0},
    };
    TreeHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        BYTE keys[256] = {};
        for (int key : c.held) keys[key] = 0x80;
        SetKeyboardState(keys);
        std::vector<std::pair<Word, TShiftState>> seen;
        TObject* sender = nullptr;
        h.form.TreeView2->OnKeyDown = [&](TObject* s, Word& key, TShiftState shift) {
            sender = s;
            seen.emplace_back(key, shift);
        };
        SendMessageW(h.View(h.form.TreeView2), c.held.empty() ? WM_KEYDOWN : WM_SYSKEYDOWN, c.code, 0);
        EXPECT_EQ(seen, (std::vector<std::pair<Word, TShiftState>>{{c.code, c.shift}}));
        EXPECT_EQ(sender, h.form.TreeView2);
    }
    BYTE none[256] = {};
    SetKeyboardState(none);
}

// Arrow keys move the selection as the tree does by itself, unless the key handler takes the key.
TEST(Win32TreeKeys, ArrowKeysMoveTheSelectionUnlessTheHandlerTakesTheKey) {
    for (bool handlerTakesKey : {false, true}) {
        SCOPED_TRACE(handlerTakesKey);
        TreeHarness h;
        TTreeNode* acti = h.form.TreeView2->Items()->Add(nullptr, "ACTI-Group");
        TTreeNode* book = h.form.TreeView2->Items()->Add(nullptr, "BOOK-Group");
        h.form.TreeView2->SetSelected(acti);
        h.form.TreeView2->OnKeyDown = [&](TObject*, Word& key, TShiftState) {
            if (handlerTakesKey) key = 0;
        };
        SendMessageW(h.View(h.form.TreeView2), WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(h.form.TreeView2->Selected(), handlerTakesKey ? acti : book);
        EXPECT_EQ(TreeView_GetSelection(h.View(h.form.TreeView2)),
                  h.ItemOf(h.form.TreeView2, h.form.TreeView2->Selected()));
    }
}

// With the form's own handlers: a group dragged from the file browser lands in the merge list,
// and the Delete key takes it out again.
TEST(Win32TreeMerge, AGroupDraggedOntoTheMergeListShowsThereAndTheDeleteKeyRemovesIt) {
    TreeHarness h;
    TTreeNodes* browser = h.form.TreeView1->Items();
    TTreeNode* file = browser->AddChild(nullptr, "Test.esp");
    TTreeNode* group = browser->AddChild(file, "ACTI-Group");
    browser->AddChild(group, "Chair");
    browser->AddChild(group, "Anvil");
    TreeView_Expand(h.View(h.form.TreeView1), h.ItemOf(h.form.TreeView1, file), TVE_EXPAND);

    h.DragFrom(group);
    h.MoveTo(h.OverMergeList(POINT{20, 20}));
    const auto status = [&h] { return h.form.StatusBar1->SimpleText(); };
    EXPECT_EQ(status(), "Drag'n'Drop");
    h.ReleaseAt(h.OverMergeList(POINT{20, 20}));

    HWND merge = h.View(h.form.TreeView2);
    ASSERT_EQ(Shown(merge, TVI_ROOT), std::vector<std::wstring>{L"ACTI-Group"});
    TTreeNode* entry = h.form.TreeView2->Items()->TopItem(0);
    TreeView_Expand(merge, h.ItemOf(h.form.TreeView2, entry), TVE_EXPAND);
    EXPECT_EQ(Shown(merge, h.ItemOf(h.form.TreeView2, entry)), (std::vector<std::wstring>{L"Anvil", L"Chair"}));
    EXPECT_EQ(status(), "Add: Anvil [OK] ");

    ClickAt(merge, h.RowPoint(h.form.TreeView2, entry));
    ASSERT_EQ(h.form.TreeView2->Selected(), entry);
    SendMessageW(merge, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(TreeView_GetCount(merge), 0u);
    EXPECT_EQ(h.form.TreeView2->Items()->Count(), 0);
    EXPECT_EQ(browser->Count(), 4);
}
