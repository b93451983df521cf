/*
 * Builds browser trees in the form's TreeView1 and reads trees back by path or as text. A file
 * root comes first, then its groups, then records, since a record takes its type from its parent's
 * text. The object made for a record hangs on its node as the data pointer, where ObjectOf finds
 * it.
 */
#include "BrowserTree.h"

#include "format/Headers.h"
#include "format/LittleEndian.h"

#include <cstring>

TTreeNode* BrowserTree::File(const std::string& path) { return form_.TreeView1->Items()->Add(nullptr, path); }

TTreeNode* BrowserTree::Group(TTreeNode* file, const std::string& type) {
    return form_.TreeView1->Items()->AddChild(file, type + "-Group");
}

TTreeNode* BrowserTree::Record(TTreeNode* parent, const std::string& editorId, std::uint32_t dataSize) {
    IObj* object = form_.Records.Make();
    object->Size = dataSize;
    std::memcpy(object->Type, parent->Text().data(), 4);
    RawBytes bytes = MakeRawBytes(dataSize + 20);
    std::uint8_t* raw = bytes.get();
    // The FormID, which the merge does not read, keeps even empty records apart.
    WriteRecordHeader(raw, {.type = Tag::Of(object->Type), .dataSize = dataSize, .formId = nextSeed_});
    // Data follows the 20 header bytes and wraps at 256: seed 255 with three bytes gives 255, 0,
    // 1.
    for (std::uint32_t i = 0; i < dataSize; ++i) raw[20 + i] = static_cast<std::uint8_t>(nextSeed_ + i);
    ++nextSeed_;
    object->Raw = std::move(bytes);
    TTreeNode* node = form_.TreeView1->Items()->AddChild(parent, editorId);
    node->SetData(object);
    return node;
}

TTreeNode* BrowserTree::Bare(TTreeNode* parent, const std::string& text) {
    return form_.TreeView1->Items()->AddChild(parent, text);
}

// The cast holds only for nodes whose data is an IObj, as Record sets it.
IObj* ObjectOf(const TTreeNode* node) { return static_cast<IObj*>(node->Data()); }

std::vector<std::uint8_t> FileBytesOf(const IObj& object) {
    return std::vector<std::uint8_t>(object.Raw.get(), object.Raw.get() + object.Size + 20);
}

// Takes the first sibling that matches at each level and never backtracks, so a later twin's
// children cannot be reached.
TTreeNode* NodeAt(const TTreeNodes& nodes, const std::string& path) {
    TTreeNode* node = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
        // The min turns "not found" into the path's length, which ends the loop: "a/b" gives start
        // 0, then 2, then 4, past the length 3.
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string text = path.substr(start, slash - start);
        TTreeNode* child = node == nullptr ? (nodes.TopCount() > 0 ? nodes.TopItem(0) : nullptr) : node->GetFirstChild();
        while (child != nullptr && child->Text() != text) child = child->GetNextSibling();
        if (child == nullptr) return nullptr;
        node = child;
        start = slash + 1;
    }
    return node;
}

namespace {
void OutlineSiblings(TTreeNode* first, std::string& out) {
    for (TTreeNode* node = first; node != nullptr; node = node->GetNextSibling()) {
        if (node != first) out += ' ';
        out += node->Text();
        if (node->HasChildren()) {
            out += '(';
            OutlineSiblings(node->GetFirstChild(), out);
            out += ')';
        }
    }
}
}  // namespace

std::string Outline(const TTreeNodes& nodes) {
    std::string out;
    OutlineSiblings(nodes.GetFirstNode(), out);
    return out;
}

void DragAndDrop(FormHarness& harness, TTreeNode* node) { harness.driver.Drop(node); }
