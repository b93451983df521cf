/*
 * Keeps a Qt tree and its control in step and carries drags between the controls of one form. User
 * input runs through the Qt base class first where the current row depends on it, and
 * TakeUserSelection then hands that row to the control; ShowSelected goes the other way. Both
 * compare before they set anything, so an unchanged selection is not set again. A drag carries
 * only a text identity, which the receiving tree looks up among its owner's components before it
 * asks the drag handlers.
 */
#include "qt/TreeWidget.h"

#include "qt/ControlView.h"
#include "qt/DisplayText.h"
#include "qt/HandlerCall.h"
#include "qt/TreeModel.h"
#include "qt/VirtualKeys.h"

#include "forms/Menus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace {
const QString kDragFormat = QStringLiteral("application/x-torvex-control");

// The process id, a line break and the name, such as 4120 and Tree1. The id keeps a control of the
// same name in another running process from matching.
QByteArray DragIdentity(const std::string& controlName) {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QByteArray::fromStdString(controlName);
}
}  // namespace

QMimeData* MakeDragData(const TControl& source) {
    auto* data = new QMimeData;
    data->setData(kDragFormat, DragIdentity(source.Name));
    return data;
}

TControl* DragSourceOf(const QMimeData& data, const TComponent& form) {
    if (!data.hasFormat(kDragFormat)) return nullptr;
    const QByteArray identity = data.data(kDragFormat);
    // The identity is not taken apart: it is built anew for each control and compared whole, so
    // data of another process matches nothing and yields nullptr.
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(form.Components(i));
        if (control != nullptr && DragIdentity(control->Name) == identity) return control;
    }
    return nullptr;
}

TreeWidget::TreeWidget(TTreeView& tree, QWidget* parent)
    : QTreeView(parent), tree_(tree), model_(new TreeModel(tree, this)) {
    setModel(model_);
    setHeaderHidden(true);
    // Long texts (a file's path) are shown whole, with a scroll bar, not cut short.
    setTextElideMode(Qt::ElideNone);
    // The column grows with its widest text and is not stretched to the view, which is what lets
    // the horizontal scroll bar reach the end of a long text.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    // Lets Qt measure one row and take its height for all, instead of measuring every row of a
    // large tree.
    setUniformRowHeights(true);
    setIndentation(tree.Indent);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(tree.ReadOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::DoubleClicked);
    // The handler is looked at once, here: it must be set before the widget is made for the tree
    // to take drops.
    setAcceptDrops(bool(tree.OnDragOver));
    viewport()->setAcceptDrops(bool(tree.OnDragOver));
    connect(this, &QTreeView::clicked, [this](const QModelIndex& index) {
        CallHandler([this, &index] {
            tree_.SetSelected(TreeModel::NodeAt(index));
            if (tree_.OnClick) tree_.OnClick(&tree_);
        });
    });
}

void TreeWidget::ShowSelected() {
    const QModelIndex index = model_->IndexOf(tree_.Selected());
    if (!index.isValid()) {
        // Clears the current index as well as the selection, so TakeUserSelection would then find
        // no node.
        selectionModel()->clear();
        return;
    }
    // Without this return a mere refresh would scroll the tree back to the selected node after the
    // user had scrolled away.
    if (index == currentIndex() && selectionModel()->isSelected(index)) return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void TreeWidget::TakeUserSelection() {
    // With no current row the index is invalid and its node is nullptr, which deselects in the
    // control too.
    TTreeNode* node = TreeModel::NodeAt(currentIndex());
    if (node != tree_.Selected()) tree_.SetSelected(node);
}

void TreeWidget::mousePressEvent(QMouseEvent* event) {
    // The base class makes the pressed row current, so it has to run before the selection is taken
    // over.
    QTreeView::mousePressEvent(event);
    TakeUserSelection();
    dragIndex_ = QPersistentModelIndex();
    if (tree_.DragMode == TDragMode::dmAutomatic && event->button() == Qt::LeftButton) {
        dragStart_ = event->position().toPoint();
        // Kept as a persistent index, so it still points at the pressed node if rows are added or
        // removed before the mouse moves. A press beside the nodes gives an invalid index and
        // starts no drag.
        dragIndex_ = indexAt(dragStart_);
    }
}

void TreeWidget::mouseMoveEvent(QMouseEvent* event) {
    // The distance is the sum of both directions: with a start distance of 10, a move of 6 across
    // and 4 down begins the drag, 6 and 3 does not.
    if (dragIndex_.isValid() && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
        const QModelIndex pressed = dragIndex_;
        // Cleared before the drag starts, because exec handles events until the drop and a further
        // move must not start a second drag.
        dragIndex_ = QPersistentModelIndex();
        StartDrag(pressed);
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void TreeWidget::mouseReleaseEvent(QMouseEvent* event) {
    dragIndex_ = QPersistentModelIndex();
    QTreeView::mouseReleaseEvent(event);
}

// As the drag begins, the pressed node becomes the selected one: a drop handler takes what is
// dropped from the source's selection.
void TreeWidget::StartDrag(const QModelIndex& pressed) {
    tree_.SetSelected(TreeModel::NodeAt(pressed));
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the data.
    drag->setMimeData(MakeDragData(tree_));
    drag->exec(Qt::CopyAction);
    // The drag took the mouse release: leave the drag-selecting state that the press and the first
    // moves began, or the view ignores the next press (the first click after a drag selects nothing).
    setState(NoState);
}

void TreeWidget::keyPressEvent(QKeyEvent* event) {
    Word key = VirtualKeyOf(event->key());
    if (key != 0 && tree_.OnKeyDown) {
        // The key is handed over by reference, so the handler can set it to 0 to keep it from the
        // tree.
        CallHandler([this, &key, event] { tree_.OnKeyDown(&tree_, key, ShiftStateOf(event->modifiers())); });
        if (key == 0) {  // the handler swallowed the key
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
    // Arrow keys, Home, End and the like have moved the current row by now.
    TakeUserSelection();
}

// The menu is the form's: it says which of its items it offers for the node now selected.
void TreeWidget::contextMenuEvent(QContextMenuEvent* event) {
    // indexAt wants viewport coordinates, while the event's global position is on the screen.
    TTreeNode* node = TreeModel::NodeAt(indexAt(viewport()->mapFromGlobal(event->globalPos())));
    if (tree_.PopupMenu == nullptr || node == nullptr) {
        event->ignore();
        return;
    }
    event->accept();
    std::vector<TMenuItem*> items;
    CallHandler([&] {
        tree_.SetSelected(node);
        items = tree_.PopupMenu->Popup();
    });
    if (items.empty()) return;
    QMenu menu(this);
    for (TMenuItem* item : items) {
        QAction* action = menu.addAction(DisplayText(item->Caption));
        action->setEnabled(item->Enabled);
        // The action carries its menu item's address, so the chosen action leads straight back to
        // the item without a search by caption.
        action->setData(QVariant::fromValue(static_cast<void*>(item)));
    }
    // exec waits until the menu closes and gives nullptr when the user dismisses it, in which case
    // no item is clicked.
    if (QAction* chosen = menu.exec(event->globalPos())) {
        auto* item = static_cast<TMenuItem*>(chosen->data().value<void*>());
        CallHandler([item] { item->Click(); });
    }
}

QPoint TreeWidget::ClientPoint(const QDropEvent* event) const {
    // Drop positions count from the viewport, the handlers' from the whole widget: with the
    // viewport 1 pixel in from each edge, 10, 20 becomes 11, 21.
    return viewport()->mapToParent(event->position().toPoint());
}

TControl* TreeWidget::SourceOf(const QDropEvent* event) const {
    return tree_.Owner() != nullptr ? DragSourceOf(*event->mimeData(), *tree_.Owner()) : nullptr;
}

void TreeWidget::DragOver(QDropEvent* event, TDragState state) {
    TControl* source = SourceOf(event);
    if (source == nullptr || !tree_.OnDragOver) {
        event->ignore();
        return;
    }
    // Starts as true, so a handler that leaves it alone accepts the drag.
    bool accept = true;
    const QPoint at = ClientPoint(event);
    CallHandler([&] { tree_.OnDragOver(&tree_, source, at.x(), at.y(), state, accept); });
    if (accept) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// A drag of ours that enters is followed whatever the handler says, so that every later move asks
// it again; whether a move may be dropped is the handler's answer for that move.
void TreeWidget::dragEnterEvent(QDragEnterEvent* event) {
    DragOver(event, TDragState::dsDragEnter);
    // Comes after DragOver to override its refusal: Qt sends no moves to a widget that ignored the
    // enter event.
    if (SourceOf(event) != nullptr && tree_.OnDragOver) event->accept();
}

void TreeWidget::dragMoveEvent(QDragMoveEvent* event) { DragOver(event, TDragState::dsDragMove); }

void TreeWidget::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void TreeWidget::dropEvent(QDropEvent* event) {
    TControl* source = SourceOf(event);
    if (source == nullptr || !tree_.OnDragDrop) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    // The base class is not called, as it would offer the data to the model; what the drop does is
    // left to the handler.
    event->accept();
    const QPoint at = ClientPoint(event);
    CallHandler([&] { tree_.OnDragDrop(&tree_, source, at.x(), at.y()); });
}

namespace {
class TreeControlView : public ControlView {
public:
    TreeControlView(TTreeView& tree, QWidget* parent) : ControlView(tree, new TreeWidget(tree, parent)) {}

protected:
    // The cast holds because the constructor makes the widget as a TreeWidget.
    void Refresh() override { static_cast<TreeWidget*>(Widget())->ShowSelected(); }
};
}  // namespace

std::unique_ptr<ControlView> MakeTreeView(TControl& control, QWidget* parent) {
    auto* tree = dynamic_cast<TTreeView*>(&control);
    if (tree == nullptr) return nullptr;
    return std::make_unique<TreeControlView>(*tree, parent);
}
