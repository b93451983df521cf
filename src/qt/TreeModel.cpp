/*
 * Answers Qt's questions straight from the node list: an index carries a row and the node's
 * address, so parent, children and text are read from the node itself. The observer methods go the
 * other way and turn changes of the list into Qt's signals. Row and layout changes come as two
 * calls, the first before the list changes and the second after it, since Qt's views must prepare
 * while the old rows still stand.
 */
#include "qt/TreeModel.h"

#include "app/NodeText.h"

TreeModel::TreeModel(TTreeView& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree) {
    tree_.Items()->SetObserver(this);
}

TreeModel::~TreeModel() {
    if (tree_.Items()->Observer() == this) tree_.Items()->SetObserver(nullptr);
}

QModelIndex TreeModel::IndexOf(TTreeNode* node) const {
    return node != nullptr ? createIndex(node->Index(), 0, node) : QModelIndex();
}

TTreeNode* TreeModel::NodeAt(const QModelIndex& index) { return static_cast<TTreeNode*>(index.internalPointer()); }

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex checks row and column against rowCount and columnCount, so Item and TopItem are
    // asked only for rows that exist.
    if (!hasIndex(row, column, parent)) return QModelIndex();
    TTreeNode* node = parent.isValid() ? NodeAt(parent)->Item(row) : tree_.Items()->TopItem(row);
    return createIndex(row, column, node);
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
    return child.isValid() ? IndexOf(NodeAt(child)->Parent()) : QModelIndex();
}

int TreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return tree_.Items()->TopCount();
    return parent.column() == 0 ? NodeAt(parent)->Count() : 0;
}

int TreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
    return QString::fromStdString(NodeTextToUtf8(*NodeAt(index)));
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!tree_.ReadOnly) flags |= Qt::ItemIsEditable;
    return flags;
}

// Both ends are included: three nodes put in at row 2 come as first 2, last 4. A null parent
// becomes the invalid index, which is Qt's top level.
void TreeModel::RowsInserting(TTreeNode* parent, int first, int last) { beginInsertRows(IndexOf(parent), first, last); }

void TreeModel::RowsInserted(TTreeNode*, int, int) { endInsertRows(); }

void TreeModel::RowsRemoving(TTreeNode* parent, int first, int last) { beginRemoveRows(IndexOf(parent), first, last); }

void TreeModel::RowsRemoved(TTreeNode*, int, int) { endRemoveRows(); }

void TreeModel::LayoutChanging() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken only after the signal, because views may make persistent indexes while they answer it.
    sortingIndexes_ = persistentIndexList();
    sortingNodes_.clear();
    for (const QModelIndex& index : sortingIndexes_) sortingNodes_.push_back(NodeAt(index));
}

void TreeModel::LayoutChanged() {
    QModelIndexList moved;
    for (qsizetype i = 0; i < sortingIndexes_.size(); ++i) {
        // The saved node is the link between old and new: a node that the sort moved from row 0 to
        // row 3 now gives Index() 3, and its persistent index follows it there.
        TTreeNode* node = sortingNodes_[i];
        moved.push_back(createIndex(node->Index(), sortingIndexes_[i].column(), node));
    }
    changePersistentIndexList(sortingIndexes_, moved);
    sortingIndexes_.clear();
    sortingNodes_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TreeModel::NodeChanged(TTreeNode* node) {
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index, {Qt::DisplayRole});
}
