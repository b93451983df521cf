#include "forms/ComCtrls.h"

#include <algorithm>

namespace {
[[noreturn]] void ThrowBadIndex(int index) {
    throw Exception("Tree node index out of bounds (" + std::to_string(index) + ")");
}

unsigned char FoldAscii(char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}
}  // namespace

// The collation of AlphaSort. The library sorts by the system's case-insensitive comparison, which
// depends on the locale; ours must give the same order on every machine, so it is fixed:
//   1. byte by byte with the ASCII letters A-Z folded to a-z (other bytes, 0x80-0xFF included,
//      compare as unsigned values), a proper prefix before the longer text;
//   2. texts equal that way ("abc", "ABC") by their raw unsigned bytes, so "ABC" before "abc";
//   3. identical texts are never reordered: AlphaSort is a stable sort.
bool TreeTextLess(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char fa = FoldAscii(a[i]);
        const unsigned char fb = FoldAscii(b[i]);
        if (fa != fb) return fa < fb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;  // bytewise, as unsigned values
}

// ---- TTreeNode ----

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent, std::string text)
    : owner_(owner), parent_(parent), level_(parent == nullptr ? -1 : parent->level_ + 1), text_(std::move(text)) {}

TTreeNode::~TTreeNode() = default;

TTreeNode* TTreeNode::Parent() const { return (parent_ != nullptr && parent_->parent_ != nullptr) ? parent_ : nullptr; }

void TTreeNode::SetText(const std::string& text) {
    text_ = text;
    if (owner_->observer_ != nullptr) owner_->observer_->NodeChanged(this);
}

void TTreeNode::SetData(void* data) {
    data_ = data;
    if (owner_->observer_ != nullptr) owner_->observer_->NodeChanged(this);
}

TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count()) ThrowBadIndex(index);
    return children_[static_cast<std::size_t>(index)].get();
}

bool TTreeNode::IsLastAtEveryLevel() const {
    for (const TTreeNode* node = this; node->parent_ != nullptr; node = node->parent_) {
        if (node->index_ != node->parent_->Count() - 1) return false;
    }
    return true;
}

TTreeNode* TTreeNode::GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }

TTreeNode* TTreeNode::GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }

TTreeNode* TTreeNode::GetNextSibling() const {
    if (parent_ == nullptr) return nullptr;
    const auto next = static_cast<std::size_t>(index_) + 1;
    return next < parent_->children_.size() ? parent_->children_[next].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
    if (!children_.empty()) return children_.front().get();
    for (const TTreeNode* node = this; node->parent_ != nullptr; node = node->parent_) {
        if (TTreeNode* sibling = node->GetNextSibling()) return sibling;
    }
    return nullptr;
}

void TTreeNode::DeleteChildren() {
    if (!children_.empty()) owner_->Remove(this, 0, Count() - 1);
}

void TTreeNode::Delete() { owner_->Remove(parent_, index_, index_); }

void TTreeNode::AlphaSort(bool recurse) {
    TTreeObserver* observer = owner_->observer_;
    if (observer != nullptr) observer->LayoutChanging();
    SortChildren(recurse);
    owner_->Invalidate();
    if (observer != nullptr) observer->LayoutChanged();
}

void TTreeNode::SortChildren(bool recurse) {
    std::stable_sort(children_.begin(), children_.end(),
                     [](const auto& a, const auto& b) { return TreeTextLess(a->text_, b->text_); });
    Renumber(0);
    if (recurse) {
        for (auto& child : children_) child->SortChildren(true);
    }
}

void TTreeNode::Renumber(std::size_t from) {
    for (std::size_t i = from; i < children_.size(); ++i) children_[i]->index_ = static_cast<int>(i);
}

std::size_t TTreeNode::SubtreeSize() const {
    std::size_t size = 1;
    for (const auto& child : children_) size += child->SubtreeSize();
    return size;
}

// ---- TTreeNodes ----

TTreeNodes::TTreeNodes(TTreeView* owner) : owner_(owner), root_(new TTreeNode(this, nullptr, std::string())) {}

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& text) {
    return Append(Sibling != nullptr ? Sibling->parent_ : root_.get(), text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& text) {
    return Append(Parent != nullptr ? Parent : root_.get(), text);
}

TTreeNode* TTreeNodes::Append(TTreeNode* parent, const std::string& text) {
    const int row = parent->Count();
    if (observer_ != nullptr) observer_->RowsInserting(ViewParent(parent), row, row);
    auto* node = new TTreeNode(this, parent, text);
    node->index_ = row;
    parent->children_.emplace_back(node);
    ++count_;
    // A node appended behind the last node in depth-first order (what the loaders do all the
    // time) extends the index instead of invalidating it.
    if (flatValid_ && parent->IsLastAtEveryLevel()) {
        flat_.push_back(node);
    } else {
        Invalidate();
    }
    if (observer_ != nullptr) observer_->RowsInserted(ViewParent(parent), row, row);
    return node;
}

void TTreeNodes::Remove(TTreeNode* parent, int first, int last) {
    if (owner_ != nullptr) owner_->NodesRemoving(parent->Item(first), parent->Item(last));
    if (observer_ != nullptr) observer_->RowsRemoving(ViewParent(parent), first, last);
    std::size_t removed = 0;
    for (int i = first; i <= last; ++i) removed += parent->Item(i)->SubtreeSize();
    auto& children = parent->children_;
    children.erase(children.begin() + first, children.begin() + last + 1);
    parent->Renumber(static_cast<std::size_t>(first));
    count_ -= removed;
    Invalidate();
    if (observer_ != nullptr) observer_->RowsRemoved(ViewParent(parent), first, last);
}

TTreeNode* TTreeNodes::Item(int index) const {
    if (!flatValid_) {
        flat_.clear();
        flat_.reserve(count_);
        for (TTreeNode* node = GetFirstNode(); node != nullptr; node = node->GetNext()) flat_.push_back(node);
        flatValid_ = true;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= flat_.size()) ThrowBadIndex(index);
    return flat_[static_cast<std::size_t>(index)];
}

TTreeNode* TTreeNodes::GetFirstNode() const { return root_->GetFirstChild(); }

void TTreeNodes::Clear() {
    if (root_->HasChildren()) Remove(root_.get(), 0, root_->Count() - 1);
}

void TTreeNodes::AlphaSort(bool recurse) { root_->AlphaSort(recurse); }

// ---- TTreeView ----

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner), items_(new TTreeNodes(this)) {
    Color = TColor::clWindow;
}

void TTreeView::SetSelected(TTreeNode* node) {
    selected_ = node;
    Changed();
}

void TTreeView::NodesRemoving(TTreeNode* first, TTreeNode* last) {
    for (TTreeNode* node = selected_; node != nullptr; node = node->Parent()) {
        if (node->Parent() == first->Parent() && node->Index() >= first->Index() && node->Index() <= last->Index()) {
            SetSelected(nullptr);
            return;
        }
    }
}
