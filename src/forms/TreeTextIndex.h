// The nodes of one node list by their text, so that a node of a given text is found without
// walking the list. A list builds its index on the first search and keeps it current from then
// on; a list that is never searched (the file browser) pays nothing for it.
#pragma once

#include <string>
#include <unordered_map>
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
    // The nodes whose text is text, in no particular order; nullptr when there are none.
    const std::vector<TTreeNode*>* NodesWith(const std::string& text) const;

private:
    bool built_ = false;
    std::unordered_map<std::string, std::vector<TTreeNode*>> nodes_;
};
