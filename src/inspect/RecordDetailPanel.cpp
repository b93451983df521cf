// The detail panel: size and offset of the record behind the file browser's selected node.
#include "app/Unit1.h"

#include <cstdio>
#include <string>

namespace {
std::string FormatInteger(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
    return text;
}
}  // namespace

void TForm1::TreeView1Click(TObject*) {
    TTreeNode* node = TreeView1->Selected();
    if (node == nullptr || node->Data() == nullptr) return;
    const IObj& record = *static_cast<const IObj*>(node->Data());
    SIZE_TXT->SetText(FormatInteger(record.GetSize()));
    OFFSET_TXT->SetText(FormatInteger(record.GetOffset()));
}
