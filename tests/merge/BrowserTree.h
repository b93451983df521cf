// Trees for the merge tests, built by hand: a file browser as the loaders leave it (file root,
// group nodes, record nodes with their objects), and ways to name and show nodes of either tree.
#pragma once

#include "app/Unit1.h"
#include "support/FormHarness.h"

#include <cstdint>
#include <string>
#include <vector>

class BrowserTree {
public:
    explicit BrowserTree(TForm1& form) : form_(form) {}

    TTreeNode* File(const std::string& path);
    // The group node of a record type ("ACTI" gives "ACTI-Group").
    TTreeNode* Group(TTreeNode* file, const std::string& type);
    // A node with a record object of dataSize data bytes; its type is the parent's first four
    // characters. Every record's bytes differ from every other's.
    TTreeNode* Record(TTreeNode* parent, const std::string& editorId, std::uint32_t dataSize);
    // A node without a record object (a worldspace without world children, a cell group).
    TTreeNode* Bare(TTreeNode* parent, const std::string& text);

private:
    TForm1& form_;
    std::uint8_t nextSeed_ = 1;
};

IObj* ObjectOf(const TTreeNode* node);
// The Size + 20 bytes an object stands for in a file.
std::vector<std::uint8_t> FileBytesOf(const IObj& object);

// The node reached by texts joined with '/', from the top level; nullptr if there is none.
TTreeNode* NodeAt(const TTreeNodes& nodes, const std::string& path);
// The tree as text: siblings separated by blanks, children in parentheses,
// e.g. "ACTI-Group(ActA ActB) BOOK-Group".
std::string Outline(const TTreeNodes& nodes);

// What the view does for a drag of node from the file browser released over the merge list.
void DragAndDrop(FormHarness& harness, TTreeNode* node);
