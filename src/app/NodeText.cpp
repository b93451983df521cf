#include "app/NodeText.h"

#include "platform/Windows1252.h"

std::string NodeTextToUtf8(const TTreeNode& node) {
    return node.Level() == 0 ? ProgramTextToUtf8(node.Text()) : Windows1252ToUtf8(node.Text());
}
