#include "forms/TreeTextIndex.h"

#include "forms/ComCtrls.h"

#include <functional>
#include <string_view>

namespace {
std::size_t HashOf(const std::string& text) { return std::hash<std::string_view>()(text); }
}  // namespace

void TreeTextIndex::Build(TTreeNode* first) {
    built_ = true;
    chains_.assign(64, nullptr);
    for (TTreeNode* node = first; node != nullptr; node = node->GetNext()) Add(node);
}

void TreeTextIndex::Add(TTreeNode* node) {
    node->textHash_ = HashOf(node->text_);
    if (++count_ > chains_.size()) Grow();
    Link(node);
}

void TreeTextIndex::Link(TTreeNode* node) {
    TTreeNode*& head = chains_[SlotOf(node->textHash_)];
    node->textPrevious_ = nullptr;
    node->textNext_ = head;
    if (head != nullptr) head->textPrevious_ = node;
    head = node;
}

void TreeTextIndex::Remove(TTreeNode* node) {
    if (node->textPrevious_ != nullptr) {
        node->textPrevious_->textNext_ = node->textNext_;
    } else {
        chains_[SlotOf(node->textHash_)] = node->textNext_;
    }
    if (node->textNext_ != nullptr) node->textNext_->textPrevious_ = node->textPrevious_;
    node->textNext_ = node->textPrevious_ = nullptr;
    --count_;
}

// Twice the chains, each node linked anew: on average a chain holds at most one node.
void TreeTextIndex::Grow() {
    std::vector<TTreeNode*> old(chains_.size() * 2, nullptr);
    old.swap(chains_);
    for (TTreeNode* head : old) {
        for (TTreeNode* node = head; node != nullptr;) {
            TTreeNode* next = node->textNext_;
            Link(node);
            node = next;
        }
    }
}

TTreeNode* TreeTextIndex::LastWithText(const std::string& text) const {
    const std::size_t hash = HashOf(text);
    TTreeNode* last = nullptr;
    for (TTreeNode* node = chains_[SlotOf(hash)]; node != nullptr; node = node->textNext_) {
        if (node->textHash_ != hash || node->text_ != text) continue;
        if (last == nullptr || PrecedesInIndexOrder(last, node)) last = node;
    }
    return last;
}
