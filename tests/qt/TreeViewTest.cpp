// The two trees in the window: the view follows the node list without a copy, and clicks, drags,
// drops and keys reach the control's events.
#include "WindowHarness.h"
#include "qt/TreeModel.h"
#include "qt/TreeWidget.h"

#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sends mouse and drag events straight to the trees' viewports, which is where Qt's scroll areas
// receive them, so no real pointer or drag loop is needed. Points are therefore in viewport
// coordinates.
struct TreeHarness : WindowHarness {
    // The widget is looked up by the control's Name, so the two must match.
    TreeWidget* View(const TTreeView* tree) const { return Find<TreeWidget>(tree->Name.c_str()); }
    QModelIndex IndexOf(const TTreeView* tree, TTreeNode* node) const { return View(tree)->Model()->IndexOf(node); }
    QString Shown(const QModelIndex& index) const { return index.data().toString(); }
    // The centre of a node's row in its view's viewport; the node is made visible first.
    QPoint RowPoint(const TTreeView* tree, TTreeNode* node) const {
        TreeWidget* view = View(tree);
        // scrollTo also opens collapsed parents. A row hidden under one has an empty rectangle,
        // and its centre would not lie on the node.
        view->scrollTo(IndexOf(tree, node));
        return view->visualRect(IndexOf(tree, node)).center();
    }
    void Press(const TTreeView* tree, QPoint at) const { QTest::mousePress(View(tree)->viewport(), Qt::LeftButton, {}, at); }
    void MoveHeld(const TTreeView* tree, QPoint to) const {
        QWidget* viewport = View(tree)->viewport();
        // A move changes no button, hence NoButton, but the left one is listed as held; without it
        // this would be plain hovering.
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    void Release(const TTreeView* tree, QPoint at) const {
        QTest::mouseRelease(View(tree)->viewport(), Qt::LeftButton, {}, at);
        // Deferred deletes wait for an event loop to run, and the test has none of its own here,
        // so they are asked for by type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // a finished drag goes
    }
    // A drag carrying data enters the merge list and moves to at; true when the move may be dropped.
    bool DragOverMergeList(QMimeData* data, QPoint at) const {
        // The events only point to data; it stays the caller's and must outlive the call. The
        // answer to the enter event is not reported, just that of the move.
        QWidget* target = View(form.TreeView2)->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        return move.isAccepted();
    }
    // Drops data on the merge list at at, after it has moved there; true when the drop was taken.
    bool DropOnMergeList(QMimeData* data, QPoint at) const {
        // The result is ignored on purpose: the drop is sent even after a refused move, so the
        // return value tells how the drop itself was answered.
        DragOverMergeList(data, at);
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(View(form.TreeView2)->viewport(), &drop);
        return drop.isAccepted();
    }
    // Ends a drag that was not dropped, so the view does not go on treating it as being over the
    // list.
    void LeaveMergeList() const {
        QDragLeaveEvent leave;
        QApplication::sendEvent(View(form.TreeView2)->viewport(), &leave);
    }
    // Presses on node in the file browser and moves far enough to start a drag.
    void DragFrom(TTreeNode* node) const {
        const QPoint at = RowPoint(form.TreeView1, node);
        Press(form.TreeView1, at);
        // Five pixels beyond the distance at which Qt counts a move as a drag: 15 in all for a
        // distance of 10.
        MoveHeld(form.TreeView1, at + QPoint(QApplication::startDragDistance() + 5, 0));
    }
};

}  // namespace

TEST(QtTree, NodesAddedToTheListShowInTheView) {
    TreeHarness h;
    TTreeNodes* items = h.form.TreeView1->Items();
    TTreeNode* file = items->AddChild(nullptr, "/home/p/\xC3\xA9t\xC3\xA9.esp");  // a path is UTF-8
    TTreeNode* group = items->AddChild(file, "ACTI-Group");
    // The byte E9 alone is not valid UTF-8, and C3 A9 read as Windows-1252 would show two
    // characters. The model must therefore decode file nodes and the nodes below them differently
    // to show the same letter for both.
    TTreeNode* record = items->AddChild(group, "Caf\xE9");  // an editor ID is Windows-1252
    items->AddChild(group, "<b>Chair</b>");

    QAbstractItemModel* model = h.View(h.form.TreeView1)->model();
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex fileIndex = model->index(0, 0);
    EXPECT_EQ(h.Shown(fileIndex), "/home/p/\u00E9t\u00E9.esp");
    ASSERT_EQ(model->rowCount(fileIndex), 1);
    const QModelIndex groupIndex = model->index(0, 0, fileIndex);
    EXPECT_EQ(h.Shown(groupIndex), "ACTI-Group");
    ASSERT_EQ(model->rowCount(groupIndex), 2);
    EXPECT_EQ(h.Shown(model->index(0, 0, groupIndex)), "Caf\u00E9");
    // Markup in a name is shown as it stands.
    EXPECT_EQ(h.Shown(model->index(1, 0, groupIndex)), "<b>Chair</b>");
    // An index leads back to the very node in the list, not to a copy with the same text.
    EXPECT_EQ(TreeModel::NodeAt(model->index(0, 0, groupIndex)), record);
    EXPECT_EQ(model->parent(model->index(0, 0, groupIndex)), groupIndex);
    EXPECT_FALSE(model->flags(groupIndex) & Qt::ItemIsEditable);
    EXPECT_EQ(h.View(h.form.TreeView1)->editTriggers(), QAbstractItemView::NoEditTriggers);

    // A node added under a parent the view has expanded shows at once in its row.
    h.View(h.form.TreeView1)->expand(fileIndex);
    items->AddChild(file, "WRLD-Group");
    EXPECT_EQ(model->rowCount(fileIndex), 2);
    // A row has a valid rectangle only when it is laid out, so this fails if the view was not told
    // of the new row.
    EXPECT_TRUE(h.View(h.form.TreeView1)->visualRect(model->index(1, 0, fileIndex)).isValid());
    // Each tree shows its own node list; the other one stays empty.
    EXPECT_EQ(h.View(h.form.TreeView2)->model()->rowCount(), 0);
}

TEST(QtTree, ASortKeepsTheViewOnTheSameNodes) {
    TreeHarness h;
    TTreeNodes* items = h.form.TreeView2->Items();
    TTreeNode* world = items->Add(nullptr, "WRLD-Group");
    TTreeNode* tamriel = items->AddChild(world, "Tamriel");
    items->AddChild(world, "SEWorld");
    TTreeNode* acti = items->Add(nullptr, "ACTI-Group");
    TreeWidget* view = h.View(h.form.TreeView2);
    // Expansion and selection are set before the sort, while WRLD-Group and Tamriel are each in
    // row 0. Both end in row 1, so state kept by row number would land on the wrong nodes.
    view->expand(h.IndexOf(h.form.TreeView2, world));
    h.form.TreeView2->SetSelected(tamriel);

    // With true the children are sorted too: SEWorld moves ahead of Tamriel.
    items->AlphaSort(true);

    QAbstractItemModel* model = view->model();
    EXPECT_EQ(h.Shown(model->index(0, 0)), "ACTI-Group");
    EXPECT_EQ(h.Shown(model->index(1, 0)), "WRLD-Group");
    EXPECT_EQ(TreeModel::NodeAt(model->index(0, 0)), acti);
    EXPECT_EQ(h.Shown(model->index(0, 0, model->index(1, 0))), "SEWorld");
    EXPECT_TRUE(view->isExpanded(model->index(1, 0)));
    // The current index must have followed the node to its new row.
    EXPECT_EQ(TreeModel::NodeAt(view->currentIndex()), tamriel);
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_TRUE(view->selectionModel()->isSelected(view->currentIndex()));
}

TEST(QtTree, DeletedNodesLeaveTheViewAndTheSelection) {
    TreeHarness h;
    TTreeNodes* items = h.form.TreeView2->Items();
    TTreeNode* acti = items->Add(nullptr, "ACTI-Group");
    items->AddChild(acti, "Chair");
    TTreeNode* book = items->Add(nullptr, "BOOK-Group");
    TTreeNode* novel = items->AddChild(book, "Novel");
    TreeWidget* view = h.View(h.form.TreeView2);
    h.form.TreeView2->SetSelected(novel);
    ASSERT_EQ(TreeModel::NodeAt(view->currentIndex()), novel);
    EXPECT_TRUE(view->isExpanded(h.IndexOf(h.form.TreeView2, book)));  // selecting shows the node

    // The selected node goes first, while its parent is still there; then the parent, by now
    // without children. The pointers to deleted nodes must not be used afterwards.
    book->DeleteChildren();
    book->Delete();

    EXPECT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(h.Shown(view->model()->index(0, 0)), "ACTI-Group");
    EXPECT_EQ(h.form.TreeView2->Selected(), nullptr);
    // ACTI-Group remains, but the selection must not jump to it: both the control and the view end
    // with nothing selected.
    EXPECT_FALSE(view->currentIndex().isValid());
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
}

TEST(QtTree, AClickSelectsTheNodeAndThenRaisesOnClick) {
    TreeHarness h;
    TTreeNode* file = h.form.TreeView1->Items()->AddChild(nullptr, "Blank.esm");
    TTreeNode* group = h.form.TreeView1->Items()->AddChild(file, "GMST-Group");
    TObject* sender = nullptr;
    TTreeNode* selectedAtClick = nullptr;
    h.form.TreeView1->OnClick = [&](TObject* s) {
        // The selection is read inside the handler, since a look after the click could not tell
        // whether it was set before or after OnClick.
        sender = s;
        selectedAtClick = h.form.TreeView1->Selected();
    };
    QTest::mouseClick(h.View(h.form.TreeView1)->viewport(), Qt::LeftButton, {}, h.RowPoint(h.form.TreeView1, group));
    EXPECT_EQ(sender, h.form.TreeView1);
    EXPECT_EQ(selectedAtClick, group);
}

// Only the file browser starts drags: a press on a node and a move past the drag distance. The
// pressed node becomes the selected one as the drag begins.
TEST(QtTreeDrag, PressAndMoveOnTheFileBrowserStartsADragOfThePressedNode) {
    struct Case {
        bool fileBrowser;
        int move;
        bool drags;
    };
    // A move of 20 pixels exceeds Qt's usual drag distance of 10 and a move of 1 does not. The
    // third case moves far enough, but on the merge list.
    for (const Case& c : {Case{true, 20, true}, Case{true, 1, false}, Case{false, 20, false}}) {
        SCOPED_TRACE(testing::Message() << "file browser " << c.fileBrowser << ", move " << c.move);
        TreeHarness h;
        TTreeView* tree = c.fileBrowser ? h.form.TreeView1 : h.form.TreeView2;
        TTreeNode* first = tree->Items()->Add(nullptr, "ACTI-Group");
        TTreeNode* second = tree->Items()->Add(nullptr, "BOOK-Group");
        // Another node is selected first, so that finding the second one selected proves the press
        // did it.
        tree->SetSelected(first);
        const QPoint at = h.RowPoint(tree, second);
        h.Press(tree, at);
        h.MoveHeld(tree, at + QPoint(c.move, 0));
        // A drag that has started is found as a QDrag child of the view.
        EXPECT_EQ(h.View(tree)->findChild<QDrag*>() != nullptr, c.drags);
        // Holds in all three cases: the press selects the node even where no drag follows.
        EXPECT_EQ(tree->Selected(), second);
        h.Release(tree, at + QPoint(c.move, 0));
    }
}

TEST(QtTreeDrop, ADropOnTheMergeListReachesOnDragDropWithThePressedNodeSelected) {
    TreeHarness h;
    TTreeNode* file = h.form.TreeView1->Items()->AddChild(nullptr, "Blank.esm");
    TTreeNode* acti = h.form.TreeView1->Items()->AddChild(file, "ACTI-Group");
    TTreeNode* book = h.form.TreeView1->Items()->AddChild(file, "BOOK-Group");
    // Selects a node other than the dragged one; a handler that reads the browser's selection
    // would otherwise find the wrong group without the test noticing.
    h.form.TreeView1->SetSelected(acti);
    struct Dropped {
        TObject *sender = nullptr, *source = nullptr;
        int x = -1, y = -1;
        TTreeNode* selected = nullptr;
        int calls = 0;
    } dropped;
    h.form.TreeView2->OnDragDrop = [&](TObject* sender, TObject* source, int x, int y) {
        // The old count is read before the assignment replaces the struct, so a second drop would
        // show as 2.
        dropped = {sender, source, x, y, h.form.TreeView1->Selected(), dropped.calls + 1};
    };

    h.DragFrom(book);
    QWidget* target = h.View(h.form.TreeView2)->viewport();
    const QPoint at(30, 40);
    // The drop is simulated with data made here rather than taken from the running drag. The
    // caller owns it, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(MakeDragData(*h.form.TreeView1));
    EXPECT_TRUE(h.DropOnMergeList(data.get(), at));
    EXPECT_EQ(dropped.calls, 1);
    EXPECT_EQ(dropped.sender, h.form.TreeView2);
    EXPECT_EQ(dropped.source, h.form.TreeView1);
    EXPECT_EQ(dropped.selected, book);
    // The handler gets the position relative to the control, not to its viewport. If the viewport
    // sits at (1, 1) inside a frame, (30, 40) arrives as (31, 41).
    const QPoint client = target->mapToParent(at);
    EXPECT_EQ(QPoint(dropped.x, dropped.y), client);

    // Data from elsewhere (a file manager's file) is no drag of ours; the file browser takes no drop.
    QMimeData foreign;
    foreign.setUrls({QUrl::fromLocalFile("/tmp/Blank.esm")});
    EXPECT_FALSE(h.DropOnMergeList(&foreign, at));
    h.LeaveMergeList();
    // Still the one call from the first drop: the foreign data was refused without asking the
    // handler.
    EXPECT_EQ(dropped.calls, 1);
    EXPECT_FALSE(h.View(h.form.TreeView1)->viewport()->acceptDrops());
    EXPECT_TRUE(target->acceptDrops());
    // Ends the press and the drag that DragFrom began.
    h.Release(h.form.TreeView1, QPoint());
}

TEST(QtTreeDrop, DragOverAsksTheHandlerWhetherToAccept) {
    struct Case {
        bool ours;
        bool handlerAccepts;
        bool accepted;
        int calls;
    };
    // A drag of ours asks on entering and on every move; the last answer is the move's.
    for (const Case& c : {Case{true, true, true, 2}, Case{true, false, false, 2}, Case{false, true, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "ours " << c.ours << ", handler accepts " << c.handlerAccepts);
        TreeHarness h;
        int calls = 0;
        TObject* source = nullptr;
        // Starts as a state the test does not expect, so the final check proves that the handler
        // set it.
        TDragState state = TDragState::dsDragLeave;
        h.form.TreeView2->OnDragOver = [&](TObject*, TObject* s, int, int, TDragState st, bool& accept) {
            ++calls;
            source = s;
            state = st;
            // The handler can only refuse here. The accepting case leaves the flag alone and so
            // relies on it arriving as true.
            if (!c.handlerAccepts) accept = false;
        };
        std::unique_ptr<QMimeData> data(c.ours ? MakeDragData(*h.form.TreeView1) : new QMimeData);
        if (!c.ours) data->setText("Blank.esm");
        EXPECT_EQ(h.DragOverMergeList(data.get(), QPoint(20, 20)), c.accepted);
        h.LeaveMergeList();
        // Counted after the leave event, so this also shows that leaving does not raise
        // OnDragOver.
        EXPECT_EQ(calls, c.calls);
        if (c.calls > 0) {
            EXPECT_EQ(source, h.form.TreeView1);
            EXPECT_EQ(state, TDragState::dsDragMove);
        }
    }
}

TEST(QtTreeKeys, KeysInTheMergeListReachOnKeyDownWithVirtualKeyAndShiftState) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Word code;
        TShiftState shift;
    };
    // Each flag is a bit of its own, so held keys combine with |, as Ctrl and Alt do below.
    const auto ss = [](TShiftStateFlag flag) { return static_cast<TShiftState>(flag); };
    // Expected codes are Windows virtual keys, not Qt's key values. Letters and digits equal their
    // ASCII codes, 65 for A and 53 for 5; function keys count up from 112 for F1, which makes F5
    // 116.
    const Case cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, VK_DELETE, 0},
        {Qt::Key_Delete, Qt::ShiftModifier, VK_DELETE, ss(TShiftStateFlag::ssShift)},
        {Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier, VK_DELETE,
         ss(TShiftStateFlag::ssCtrl) | ss(TShiftStateFlag::ssAlt)},
        {Qt::Key_A, Qt::NoModifier, 65, 0},
        {Qt::Key_5, Qt::NoModifier, 53, 0},
        {Qt::Key_F5, Qt::NoModifier, 116, 0},
        {Qt::Key_Return, Qt::NoModifier, 13, 0},
        {Qt::Key_Down, Qt::NoModifier, 40, 0},
    };
    TreeHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<std::pair<Word, TShiftState>> seen;
        TObject* sender = nullptr;
        // Set anew in each round because it captures that round's locals by reference.
        h.form.TreeView2->OnKeyDown = [&](TObject* s, Word& key, TShiftState shift) {
            sender = s;
            seen.emplace_back(key, shift);
        };
        QTest::keyClick(h.View(h.form.TreeView2), c.key, c.modifiers);
        // Held modifiers are keys of their own that come first (Ctrl, then Alt with Ctrl held).
        ASSERT_FALSE(seen.empty());
        // Only the last call counts. For Ctrl+Alt+Delete it must carry the Delete code with both
        // flags set.
        EXPECT_EQ(seen.back(), std::make_pair(c.code, c.shift));
        EXPECT_EQ(sender, h.form.TreeView2);
    }
}

// Arrow keys move the selection as the tree does by itself, unless the key handler takes the key.
TEST(QtTreeKeys, ArrowKeysMoveTheSelectionUnlessTheHandlerTakesTheKey) {
    for (bool handlerTakesKey : {false, true}) {
        SCOPED_TRACE(handlerTakesKey);
        TreeHarness h;
        TTreeNode* acti = h.form.TreeView2->Items()->Add(nullptr, "ACTI-Group");
        TTreeNode* book = h.form.TreeView2->Items()->Add(nullptr, "BOOK-Group");
        h.form.TreeView2->SetSelected(acti);
        h.form.TreeView2->OnKeyDown = [&](TObject*, Word& key, TShiftState) {
            // key is a reference, and setting it to 0 marks the key as taken. The handler must
            // therefore run before the tree acts on the key.
            if (handlerTakesKey) key = 0;
        };
        QTest::keyClick(h.View(h.form.TreeView2), Qt::Key_Down);
        EXPECT_EQ(h.form.TreeView2->Selected(), handlerTakesKey ? acti : book);
        // The view's current row and the control's selection must agree in both cases, also when
        // the key was swallowed.
        EXPECT_EQ(TreeModel::NodeAt(h.View(h.form.TreeView2)->currentIndex()), h.form.TreeView2->Selected());
    }
}

// With the form's own handlers: a group dragged from the file browser lands in the merge list,
// and the Delete key takes it out again.
TEST(QtTreeMerge, AGroupDraggedOntoTheMergeListShowsThereAndTheDeleteKeyRemovesIt) {
    TreeHarness h;
    TTreeNodes* browser = h.form.TreeView1->Items();
    TTreeNode* file = browser->AddChild(nullptr, "Test.esp");
    TTreeNode* group = browser->AddChild(file, "ACTI-Group");
    // Added out of alphabetical order, so that the sorted order in the merge list can be told from
    // plain copying.
    browser->AddChild(group, "Chair");
    browser->AddChild(group, "Anvil");

    // The press also selects the group in the browser, which has to happen before the drop.
    h.DragFrom(group);
    QWidget* target = h.View(h.form.TreeView2)->viewport();
    std::unique_ptr<QMimeData> data(MakeDragData(*h.form.TreeView1));
    // Checked apart from the drop so that the status text shown while dragging can be read;
    // DropOnMergeList then sends its own enter and move again.
    EXPECT_TRUE(h.DragOverMergeList(data.get(), QPoint(20, 20)));
    EXPECT_EQ(h.Find<QLabel>("StatusBar1")->text(), "Drag'n'Drop");
    EXPECT_TRUE(h.DropOnMergeList(data.get(), QPoint(20, 20)));
    h.Release(h.form.TreeView1, QPoint());

    QAbstractItemModel* merge = h.View(h.form.TreeView2)->model();
    ASSERT_EQ(merge->rowCount(), 1);
    const QModelIndex entry = merge->index(0, 0);
    EXPECT_EQ(h.Shown(entry), "ACTI-Group");
    ASSERT_EQ(merge->rowCount(entry), 2);
    // Anvil comes before Chair here, the reverse of their order in the browser.
    EXPECT_EQ(h.Shown(merge->index(0, 0, entry)), "Anvil");
    EXPECT_EQ(h.Shown(merge->index(1, 0, entry)), "Chair");
    // The message names Anvil, the group's last child in the browser.
    EXPECT_EQ(h.Find<QLabel>("StatusBar1")->text(), "Add: Anvil [OK] ");

    // Delete acts on the selected entry, so the group is clicked first. One key press removes it
    // together with its children.
    QTest::mouseClick(target, Qt::LeftButton, {}, h.View(h.form.TreeView2)->visualRect(entry).center());
    QTest::keyClick(h.View(h.form.TreeView2), Qt::Key_Delete);
    EXPECT_EQ(merge->rowCount(), 0);
    // File, group and two records: the browser keeps all four nodes, since the drop copied the
    // group and the deletion touched just the merge list.
    EXPECT_EQ(browser->Count(), 4);
}
