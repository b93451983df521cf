// The tree view: a QTreeView over a TreeModel that follows its TTreeView, and forwards the user's
// doings to the control: a click selects the node and raises OnClick, a key raises OnKeyDown,
// a tree in automatic drag mode starts a drag when a node is pressed and the mouse moves, a tree
// with an OnDragOver handler takes drops of the form's own drags, and a right click on a node of a
// tree with a pop-up menu selects the node and shows the menu.
#pragma once

#include "forms/ComCtrls.h"

#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeView>

#include <memory>

class ControlView;
class QMimeData;
class TreeModel;

class TreeWidget : public QTreeView {
public:
    TreeWidget(TTreeView& tree, QWidget* parent);

    TTreeView& Tree() const { return tree_; }
    TreeModel* Model() const { return model_; }
    // Shows the control's selected node as the current row (none when nothing is selected).
    void ShowSelected();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void TakeUserSelection();  // the row the user made current becomes the control's selection
    void StartDrag(const QModelIndex& pressed);
    void DragOver(QDropEvent* event, TDragState state);
    TControl* SourceOf(const QDropEvent* event) const;  // the form's control the drag came from
    QPoint ClientPoint(const QDropEvent* event) const;

    TTreeView& tree_;
    TreeModel* model_;
    QPersistentModelIndex dragIndex_;  // the node pressed in a tree that starts drags
    QPoint dragStart_;
};

// What a drag started by a control of this program carries: the control, by name within its form,
// for this process only.
QMimeData* MakeDragData(const TControl& source);
// The control a drag came from, looked up among the components of form; nullptr for any other data.
TControl* DragSourceOf(const QMimeData& data, const TComponent& form);

// The view of a tree view control; nullptr when control is of another kind.
std::unique_ptr<ControlView> MakeTreeView(TControl& control, QWidget* parent);
