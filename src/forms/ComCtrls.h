// Tree views with their node lists.
//
// Nodes are owned by their parent (top-level nodes by a hidden root of the node list). Every
// structural change is announced to the node list's observer as a range of rows under a parent
// (nullptr for the top level), before and after it happens, so that a view can follow without a
// copy of the tree. Count is kept as nodes come and go; the depth-first index (Item) is served
// from a cache that appends at the end keep up to date and other changes rebuild once, on the
// next Item, so walking all nodes by index is linear.
//
// Work is kept proportional to what changed, so that a list edited many times stays fast:
// positions among siblings are renumbered when next asked for, AlphaSort sorts only the children
// appended or renamed since their parent's last sort and merges them into the sorted ones, and
// FindLastWithText answers from an index of texts that the list builds on its first use.
#pragma once

#include "forms/Controls.h"
#include "forms/SameSizePool.h"
#include "forms/TreeTextIndex.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <memory_resource>
#include <new>
#include <string>
#include <vector>

class TPopupMenu;
class TTreeNode;
class TTreeNodes;
class TTreeView;

class TTreeObserver {
public:
    virtual ~TTreeObserver() = default;
    virtual void RowsInserting(TTreeNode* parent, int first, int last) = 0;
    virtual void RowsInserted(TTreeNode* parent, int first, int last) = 0;
    virtual void RowsRemoving(TTreeNode* parent, int first, int last) = 0;
    virtual void RowsRemoved(TTreeNode* parent, int first, int last) = 0;
    virtual void LayoutChanging() = 0;  // a sort is about to reorder rows
    virtual void LayoutChanged() = 0;
    virtual void NodeChanged(TTreeNode* node) = 0;  // text or data
};

class TTreeNode {
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    ~TTreeNode();
    // A node goes back to the node memory of its list (see TTreeNodes).
    static void operator delete(TTreeNode* node, std::destroying_delete_t);

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    void* Data() const { return data_; }
    void SetData(void* data);

    TTreeNode* Parent() const;  // nullptr for a top-level node
    int Level() const { return level_; }
    int Index() const;  // position among its siblings
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const;  // child by position; a bad index throws Exception
    bool HasChildren() const { return !children_.empty(); }
    TTreeNode* GetFirstChild() const;
    TTreeNode* GetLastChild() const;
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetNext() const;  // successor in depth-first order (each node before its children)
    TTreeNodes* Owner() const { return owner_; }

    void DeleteChildren();
    void Delete();  // removes this node with its children; the node is gone afterwards
    void AlphaSort(bool recurse = false);

private:
    friend class TTreeNodes;
    friend class TreeTextIndex;
    friend bool PrecedesInIndexOrder(const TTreeNode* a, const TTreeNode* b);
    TTreeNode(TTreeNodes* owner, TTreeNode* parent, std::string text);
    static void* operator new(std::size_t size, TTreeNodes& list);
    static void operator delete(void* node, TTreeNodes& list);  // when the constructor throws
    // The children from position from on have moved: their index_ is brought up to date when next
    // read.
    void Renumber(std::size_t from) const { staleFrom_ = std::min(staleFrom_, from); }
    void RenumberStale() const;
    // Asks for the children to be sorted: at once when a view follows the list, otherwise when
    // they are next read, so that sorts asked for again and again between reads cost one. False
    // when it is known that no child moves.
    bool AskSort();
    bool SortChildren(bool recurse);  // false when it is known that no node moves
    // Brings the children into the order last asked for.
    void Settle() const {
        if (asked_ > sorted_) SortInAsked();
    }
    bool SortInAsked() const;         // false when no child moved
    bool IsLastAtEveryLevel() const;  // it and each ancestor are the last child of their parent

    TTreeNodes* owner_;
    TTreeNode* parent_;  // the hidden root for top-level nodes
    int level_;
    mutable int index_ = 0;
    std::string text_;
    void* data_ = nullptr;
    // children_[0, sorted_) are in AlphaSort's order and kept their order since; [sorted_, asked_)
    // were added or renamed before the last AlphaSort, which sorts them in when the children are
    // next read; the rest came after it. Reading sorts, hence mutable.
    mutable std::vector<std::unique_ptr<TTreeNode>> children_;
    mutable std::size_t sorted_ = 0;
    mutable std::size_t asked_ = 0;
    mutable std::size_t staleFrom_ = 0;     // children from here on may carry an old index_
    std::size_t pendingSlot_ = NotPending;  // where it stands in its list's nodes to sort
    // Its place in its list's text index.
    std::size_t textHash_ = 0;
    TTreeNode* textNext_ = nullptr;
    TTreeNode* textPrevious_ = nullptr;
    static constexpr std::size_t NotPending = static_cast<std::size_t>(-1);
};

// True when a comes before b in depth-first index order (each node before its children).
bool PrecedesInIndexOrder(const TTreeNode* a, const TTreeNode* b);

class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView* owner);
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    // Appends a node after the last sibling of Sibling; a null Sibling appends at the top level.
    TTreeNode* Add(TTreeNode* Sibling, std::string text);
    // Appends a last child of Parent; a null Parent appends at the top level.
    TTreeNode* AddChild(TTreeNode* Parent, std::string text);

    int Count() const { return static_cast<int>(count_); }  // every node, all levels
    TTreeNode* Item(int index) const;                       // depth-first order; a bad index throws Exception
    // Brings the children of every top-level node into the order last asked for now, those of
    // several nodes side by side on up to `threads` threads, where a list without a view would
    // sort them one after another as they are read. Reads after it find the same order.
    void SettleTopLevel(unsigned threads) const;
    TTreeNode* GetFirstNode() const;
    int TopCount() const { return root_->Count(); }
    TTreeNode* TopItem(int index) const { return root_->Item(index); }
    void Clear();
    void AlphaSort(bool recurse = true);
    // The last node in depth-first index order whose text is exactly text (byte for byte), or
    // nullptr. Its cost is that of the nodes carrying text, not of the list.
    TTreeNode* FindLastWithText(const std::string& text);
    TTreeView* Owner() const { return owner_; }

    void SetObserver(TTreeObserver* observer) { observer_ = observer; }
    TTreeObserver* Observer() const { return observer_; }

private:
    friend class TTreeNode;
    TTreeNode* Append(TTreeNode* parent, std::string text);
    void Remove(TTreeNode* parent, int first, int last);
    // Counts node's subtree and takes it out of the text index and the nodes to sort.
    std::size_t Forget(TTreeNode* node);
    void MarkToSort(TTreeNode* parent);
    bool SortMarked();  // asks every marked node to sort its children; false when no node moves
    TTreeNode* ViewParent(TTreeNode* node) const { return node == root_.get() ? nullptr : node; }
    void Invalidate() { flatValid_ = false; }

    TTreeView* owner_;
    // The nodes' memory: a load makes hundreds of thousands of nodes, which a program that made
    // its own default memory resource pools in blocks of it instead of allocating each one; with
    // plain new and delete as the default (the tests), each node is its own allocation, which the
    // sanitizers watch. Made before root_ and gone after it, as every node goes back to it.
    // docs/behaviour.md: Memory for nodes and record objects.
    SameSizePool nodePool_;
    std::pmr::memory_resource* nodeMemory_;
    std::unique_ptr<TTreeNode> root_;
    std::size_t count_ = 0;
    mutable std::vector<TTreeNode*> flat_;
    mutable bool flatValid_ = true;
    TTreeObserver* observer_ = nullptr;
    std::vector<TTreeNode*> toSort_;  // nodes whose children changed since their last sort
    TreeTextIndex textIndex_;
};

// Order of AlphaSort: ASCII case-insensitive first, then bytes; equal texts keep their order.
// In full: texts compared byte by byte with ASCII letters folded to lower case (a prefix first);
// texts equal that way are ordered by their raw unsigned bytes; identical texts stay as they were.
bool TreeTextLess(const std::string& a, const std::string& b);

using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;

class TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent* AOwner);

    TTreeNodes* Items() const { return items_.get(); }
    TTreeNode* Selected() const { return selected_; }
    void SetSelected(TTreeNode* node);  // announced to the control's observer
    void AlphaSort(bool recurse = true) { items_->AlphaSort(recurse); }

    bool ReadOnly = false;
    TDragMode DragMode = TDragMode::dmManual;
    int Indent = 19;
    // The menu a right click on a node shows, after making that node the selected one.
    TPopupMenu* PopupMenu = nullptr;

    TNotifyEvent OnClick;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TKeyEvent OnKeyDown;

private:
    friend class TTreeNodes;
    void NodesRemoving(TTreeNode* first, TTreeNode* last);  // drops a selection inside them

    std::unique_ptr<TTreeNodes> items_;
    TTreeNode* selected_ = nullptr;
};
