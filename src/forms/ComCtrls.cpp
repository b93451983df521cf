#include "forms/ComCtrls.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>

namespace {
[[noreturn]] void ThrowBadIndex(int index) {
    throw Exception("Tree node index out of bounds (" + std::to_string(index) + ")");
}

unsigned char FoldAscii(char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Eight bytes of a text from from on, A-Z folded to a-z, the first byte the highest, zero past the
// text's end.
std::uint64_t FoldedWord(const std::string& text, std::size_t from) {
    unsigned char bytes[8] = {};
    if (from < text.size()) std::memcpy(bytes, text.data() + from, std::min<std::size_t>(8, text.size() - from));
    std::uint64_t word = 0;
    for (const unsigned char byte : bytes) word = (word << 8) | byte;
    // Every byte at once: its high bit in upper when it is from 'A' to 'Z'; 0x80 >> 2 is the 0x20
    // between a capital and its small letter.
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    const std::uint64_t low7 = word & (Ones * 0x7F);
    const std::uint64_t fromA = low7 + Ones * (0x80 - 'A');
    const std::uint64_t pastZ = low7 + Ones * (0x80 - 'Z' - 1);
    const std::uint64_t upper = fromA & ~pastZ & ~word & (Ones * 0x80);
    return word | (upper >> 2);
}

// A child with the first sixteen folded bytes of its text: children whose keys differ are in
// TreeTextLess's order by them, those with equal keys by their texts, and identical texts by their
// places, which makes any sort by it a stable one. Sorting by keys spares most comparisons the
// walk over the texts, which in one list often share their first bytes.
struct KeyedChild {
    std::uint64_t high, low;
    std::size_t position;
    const std::string* text;

    explicit KeyedChild(std::size_t at, const std::string& of)
        : high(FoldedWord(of, 0)), low(FoldedWord(of, 8)), position(at), text(&of) {}
    bool operator<(const KeyedChild& other) const {
        if (high != other.high) return high < other.high;
        if (low != other.low) return low < other.low;
        if (TreeTextLess(*text, *other.text)) return true;
        return !TreeTextLess(*other.text, *text) && position < other.position;
    }
};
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
        // Equal bytes fold alike: texts of one list share long beginnings, stepped over eight
        // bytes at a time up to the first byte that differs.
        std::uint64_t wordA = 0, wordB = 0;
        while (i + sizeof wordA <= common) {
            std::memcpy(&wordA, a.data() + i, sizeof wordA);
            std::memcpy(&wordB, b.data() + i, sizeof wordB);
            if (wordA != wordB) break;
            i += sizeof wordA;
        }
        while (i < common && a[i] == b[i]) ++i;
        if (i == common) break;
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

void* TTreeNode::operator new(std::size_t size, TTreeNodes& list) {
    return list.nodeMemory_->allocate(size, alignof(TTreeNode));
}

void TTreeNode::operator delete(void* node, TTreeNodes& list) {
    list.nodeMemory_->deallocate(node, sizeof(TTreeNode), alignof(TTreeNode));
}

void TTreeNode::operator delete(TTreeNode* node, std::destroying_delete_t) {
    std::pmr::memory_resource* memory = node->owner_->nodeMemory_;
    node->~TTreeNode();
    memory->deallocate(node, sizeof(TTreeNode), alignof(TTreeNode));
}

TTreeNode* TTreeNode::Parent() const { return (parent_ != nullptr && parent_->parent_ != nullptr) ? parent_ : nullptr; }

int TTreeNode::Index() const {
    if (parent_ != nullptr) {
        parent_->Settle();
        if (parent_->staleFrom_ < parent_->children_.size()) parent_->RenumberStale();
    }
    return index_;
}

void TTreeNode::RenumberStale() const {
    for (std::size_t i = staleFrom_; i < children_.size(); ++i) children_[i]->index_ = static_cast<int>(i);
    staleFrom_ = children_.size();
}

void TTreeNode::SetText(const std::string& text) {
    TreeTextIndex& index = owner_->textIndex_;
    if (index.Built()) index.Remove(this);
    text_ = text;
    if (index.Built()) index.Add(this);
    // Its place among its siblings is no longer known to be in order.
    if (parent_ != nullptr) {
        const auto position = static_cast<std::size_t>(Index());  // sorts what was asked first
        parent_->sorted_ = parent_->asked_ = std::min(parent_->sorted_, position);
        owner_->MarkToSort(parent_);
    }
    if (owner_->observer_ != nullptr) owner_->observer_->NodeChanged(this);
}

void TTreeNode::SetData(void* data) {
    data_ = data;
    if (owner_->observer_ != nullptr) owner_->observer_->NodeChanged(this);
}

TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count()) ThrowBadIndex(index);
    Settle();
    return children_[static_cast<std::size_t>(index)].get();
}

bool TTreeNode::IsLastAtEveryLevel() const {
    for (const TTreeNode* node = this; node->parent_ != nullptr; node = node->parent_) {
        if (node->Index() != node->parent_->Count() - 1) return false;
    }
    return true;
}

TTreeNode* TTreeNode::GetFirstChild() const {
    Settle();
    return children_.empty() ? nullptr : children_.front().get();
}

TTreeNode* TTreeNode::GetLastChild() const {
    Settle();
    return children_.empty() ? nullptr : children_.back().get();
}

TTreeNode* TTreeNode::GetNextSibling() const {
    if (parent_ == nullptr) return nullptr;
    const auto next = static_cast<std::size_t>(Index()) + 1;
    return next < parent_->children_.size() ? parent_->children_[next].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
    if (TTreeNode* child = GetFirstChild()) return child;
    for (const TTreeNode* node = this; node->parent_ != nullptr; node = node->parent_) {
        if (TTreeNode* sibling = node->GetNextSibling()) return sibling;
    }
    return nullptr;
}

void TTreeNode::DeleteChildren() {
    if (!children_.empty()) owner_->Remove(this, 0, Count() - 1);
}

void TTreeNode::Delete() {
    const int index = Index();
    owner_->Remove(parent_, index, index);
}

void TTreeNode::AlphaSort(bool recurse) {
    TTreeObserver* observer = owner_->observer_;
    if (observer != nullptr) observer->LayoutChanging();
    // Sorting the whole list sorts the children of every node; those of a node that nothing was
    // added to or renamed under since its last sort are in order already, so only the others are
    // asked.
    const bool moved = (recurse && parent_ == nullptr) ? owner_->SortMarked() : SortChildren(recurse);
    if (moved) owner_->Invalidate();
    if (observer != nullptr) observer->LayoutChanged();
}

bool TTreeNode::AskSort() {
    asked_ = children_.size();
    if (asked_ == sorted_) return false;
    return owner_->observer_ != nullptr ? SortInAsked() : true;
}

bool TTreeNode::SortChildren(bool recurse) {
    bool moved = AskSort();
    if (recurse) {
        for (auto& child : children_) moved = child->SortChildren(true) || moved;
    }
    return moved;
}

// The stable sort of all children, done as the stable sort of the new ones merged into the sorted
// ones: a stable sort leaves a sorted sequence as it is, so the result is the same, and equal
// texts keep their order because the sorted ones came first.
bool TTreeNode::SortInAsked() const {
    const std::size_t end = asked_;
    std::size_t kept = sorted_;  // sorted children not yet placed: [0, kept)
    sorted_ = end;
    auto less = [](const std::unique_ptr<TTreeNode>& a, const std::unique_ptr<TTreeNode>& b) {
        return TreeTextLess(a->text_, b->text_);
    };
    const auto begin = children_.begin();
    const auto at = [&](std::size_t position) { return begin + static_cast<std::ptrdiff_t>(position); };
    if (std::is_sorted(at(kept), at(end), less) && (kept == 0 || !less(*at(kept), *at(kept - 1)))) return false;

    std::vector<KeyedChild> keyed;
    keyed.reserve(end - kept);
    for (std::size_t i = kept; i < end; ++i) keyed.emplace_back(i, children_[i]->text_);
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::unique_ptr<TTreeNode>> added;
    added.reserve(keyed.size());
    for (const KeyedChild& child : keyed) added.push_back(std::move(children_[child.position]));
    // From the back: each new child goes after the sorted children whose texts are not greater.
    std::size_t free = end;  // [kept, free) is still to be filled
    for (std::size_t j = added.size(); j-- > 0;) {
        const auto greater = std::upper_bound(begin, at(kept), added[j], less);
        const auto from = static_cast<std::size_t>(greater - begin);
        std::move_backward(greater, at(kept), at(free));
        free -= kept - from;
        kept = from;
        children_[--free] = std::move(added[j]);
    }
    Renumber(kept);
    return true;
}

bool PrecedesInIndexOrder(const TTreeNode* a, const TTreeNode* b) {
    if (a == b) return false;
    const TTreeNode* x = a;
    const TTreeNode* y = b;
    while (x->level_ > y->level_) x = x->parent_;
    if (x == y) return false;  // b is an ancestor of a
    while (y->level_ > x->level_) y = y->parent_;
    if (x == y) return true;  // a is an ancestor of b
    while (x->parent_ != y->parent_) {
        x = x->parent_;
        y = y->parent_;
    }
    return x->Index() < y->Index();
}

// ---- TTreeNodes ----

TTreeNodes::TTreeNodes(TTreeView* owner)
    : owner_(owner),
      nodePool_(sizeof(TTreeNode), alignof(TTreeNode), std::pmr::get_default_resource()),
      nodeMemory_(std::pmr::get_default_resource() == std::pmr::new_delete_resource() ? std::pmr::new_delete_resource()
                                                                                      : &nodePool_),
      root_(new (*this) TTreeNode(this, nullptr, std::string())) {}

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, std::string text) {
    return Append(Sibling != nullptr ? Sibling->parent_ : root_.get(), std::move(text));
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, std::string text) {
    return Append(Parent != nullptr ? Parent : root_.get(), std::move(text));
}

TTreeNode* TTreeNodes::Append(TTreeNode* parent, std::string text) {
    const int row = parent->Count();
    if (observer_ != nullptr) observer_->RowsInserting(ViewParent(parent), row, row);
    auto* node = new (*this) TTreeNode(this, parent, std::move(text));
    node->index_ = row;
    parent->children_.emplace_back(node);
    if (parent->staleFrom_ == static_cast<std::size_t>(row)) parent->staleFrom_ = parent->children_.size();
    ++count_;
    MarkToSort(parent);
    if (textIndex_.Built()) textIndex_.Add(node);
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

void TTreeNodes::MarkToSort(TTreeNode* parent) {
    if (parent->pendingSlot_ != TTreeNode::NotPending) return;
    parent->pendingSlot_ = toSort_.size();
    toSort_.push_back(parent);
}

bool TTreeNodes::SortMarked() {
    bool moved = false;
    for (TTreeNode* node : toSort_) {
        node->pendingSlot_ = TTreeNode::NotPending;
        moved = node->AskSort() || moved;
    }
    toSort_.clear();
    return moved;
}

std::size_t TTreeNodes::Forget(TTreeNode* node) {
    if (textIndex_.Built()) textIndex_.Remove(node);
    if (node->pendingSlot_ != TTreeNode::NotPending) {
        TTreeNode* moved = toSort_.back();
        toSort_[node->pendingSlot_] = moved;
        moved->pendingSlot_ = node->pendingSlot_;
        toSort_.pop_back();
        node->pendingSlot_ = TTreeNode::NotPending;
    }
    std::size_t forgotten = 1;
    for (const auto& child : node->children_) forgotten += Forget(child.get());
    return forgotten;
}

void TTreeNodes::Remove(TTreeNode* parent, int first, int last) {
    parent->Settle();
    if (owner_ != nullptr) owner_->NodesRemoving(parent->Item(first), parent->Item(last));
    if (observer_ != nullptr) observer_->RowsRemoving(ViewParent(parent), first, last);
    std::size_t removed = 0;
    for (int i = first; i <= last; ++i) removed += Forget(parent->Item(i));
    auto& children = parent->children_;
    children.erase(children.begin() + first, children.begin() + last + 1);
    // What is left of the sorted children is still in order.
    const auto from = static_cast<std::size_t>(first);
    const auto to = static_cast<std::size_t>(last) + 1;
    if (parent->sorted_ > from) parent->sorted_ -= std::min(parent->sorted_, to) - from;
    parent->asked_ = parent->sorted_;
    parent->Renumber(from);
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

void TTreeNodes::SettleTopLevel(unsigned threads) const {
    root_->Settle();
    std::vector<const TTreeNode*> unsorted;
    for (const auto& top : root_->children_) {
        if (top->asked_ > top->sorted_) unsorted.push_back(top.get());
    }
    // Each sort moves only its own node's children.
    std::atomic<std::size_t> next{0};
    const auto sortSome = [&] {
        for (std::size_t i = next++; i < unsorted.size(); i = next++) unsorted[i]->SortInAsked();
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < std::min<std::size_t>(threads, unsorted.size()); ++t) {
        try {
            helpers.emplace_back(sortSome);
        } catch (const std::system_error&) {
            break;  // no thread to be had: the sorts are done here
        }
    }
    sortSome();
    for (std::thread& helper : helpers) helper.join();
}

TTreeNode* TTreeNodes::GetFirstNode() const { return root_->GetFirstChild(); }

void TTreeNodes::Clear() {
    if (root_->HasChildren()) Remove(root_.get(), 0, root_->Count() - 1);
}

void TTreeNodes::AlphaSort(bool recurse) { root_->AlphaSort(recurse); }

TTreeNode* TTreeNodes::FindLastWithText(const std::string& text) {
    if (!textIndex_.Built()) textIndex_.Build(GetFirstNode());
    return textIndex_.LastWithText(text);
}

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
