#include "forms/TreeTextIndex.h"

#include "forms/ComCtrls.h"

void TreeTextIndex::Build(TTreeNode* first) {
    built_ = true;
    for (TTreeNode* node = first; node != nullptr; node = node->GetNext()) Add(node);
}

void TreeTextIndex::Add(TTreeNode* node) {
    std::vector<TTreeNode*>& same = nodes_[node->text_];
    node->textSlot_ = same.size();
    same.push_back(node);
}

void TreeTextIndex::Remove(TTreeNode* node) {
    const auto found = nodes_.find(node->text_);
    std::vector<TTreeNode*>& same = found->second;
    // The last node of the text takes the removed one's slot.
    TTreeNode* moved = same.back();
    same[node->textSlot_] = moved;
    moved->textSlot_ = node->textSlot_;
    same.pop_back();
    if (same.empty()) nodes_.erase(found);
}

const std::vector<TTreeNode*>* TreeTextIndex::NodesWith(const std::string& text) const {
    const auto found = nodes_.find(text);
    return found != nodes_.end() ? &found->second : nullptr;
}
