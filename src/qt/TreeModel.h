// A Qt item model over a tree view's node list. It holds no copy of the tree: every index points
// at its TTreeNode, and the node list's observer events become the model's row and layout
// signals, so a view of a hundred thousand nodes costs what is shown, not what is stored.
#pragma once

#include "forms/ComCtrls.h"

#include <QAbstractItemModel>
#include <QList>

class TreeModel : public QAbstractItemModel, public TTreeObserver {
public:
    TreeModel(TTreeView& tree, QObject* parent);
    ~TreeModel() override;  // the node list is left without an observer

    QModelIndex IndexOf(TTreeNode* node) const;  // the invalid index for nullptr
    static TTreeNode* NodeAt(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void RowsInserting(TTreeNode* parent, int first, int last) override;
    void RowsInserted(TTreeNode* parent, int first, int last) override;
    void RowsRemoving(TTreeNode* parent, int first, int last) override;
    void RowsRemoved(TTreeNode* parent, int first, int last) override;
    void LayoutChanging() override;
    void LayoutChanged() override;
    void NodeChanged(TTreeNode* node) override;

private:
    TTreeView& tree_;
    // While a sort reorders rows: the persistent indexes the views hold, and the node behind each.
    QModelIndexList sortingIndexes_;
    QList<TTreeNode*> sortingNodes_;
};
