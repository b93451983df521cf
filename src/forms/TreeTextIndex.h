// The nodes of one node list by their text, so that a node of a given text is found without
// walking the list. A list builds its index on the first search and keeps it current from then
// on; a list that is never searched (the file browser) pays nothing for it. The index is a table
// of chains that run through the nodes themselves, so that indexing a node allocates nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TTreeNode;

class TreeTextIndex {
public:
    bool Built() const { return built_; }
    // Starts indexing, with the nodes there are: each of first and every node after it in
    // depth-first order.
    void Build(TTreeNode* first);
    void Add(TTreeNode* node);
    void Remove(TTreeNode* node);
    // The last node in depth-first index order whose text is text, or nullptr.
    TTreeNode* LastWithText(const std::string& text) const;

private:
    std::size_t SlotOf(std::size_t hash) const { return hash & (chains_.size() - 1); }
    void Link(TTreeNode* node);
    void Grow();

    bool built_ = false;
    std::size_t count_ = 0;
    std::vector<TTreeNode*> chains_;  // a power of two of them, each the first node of its chain
};
