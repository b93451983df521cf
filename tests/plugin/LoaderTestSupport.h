// Helpers for the loader tests: the file browser as texts, and a group loader called directly on
// a stream positioned as the file loader leaves it.
#pragma once

#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "format/Layout.h"
#include "plugin/Iobject.h"
#include "plugin/PluginStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<std::string> ChildTexts(const TTreeNode* node) {
    std::vector<std::string> texts;
    for (int i = 0; i < node->Count(); ++i) texts.push_back(node->Item(i)->Text());
    return texts;
}

inline std::vector<std::string> TopTexts(const TForm1& form) {
    std::vector<std::string> texts;
    const TTreeNodes* items = form.TreeView1->Items();
    for (int i = 0; i < items->TopCount(); ++i) texts.push_back(items->TopItem(i)->Text());
    return texts;
}

inline IObj* ObjectOf(const TTreeNode* node) { return static_cast<IObj*>(node->Data()); }

inline std::vector<std::uint8_t> RawOf(const IObj* object) {
    return std::vector<std::uint8_t>(object->Raw.get(), object->Raw.get() + object->Size + 20);
}

inline std::vector<std::uint8_t> Slice(const plugin_builder::Bytes& bytes, std::size_t from, std::size_t count) {
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// A file whose bytes begin with prefix (a header record, or nothing) and then one group; the
// stream stands 16 bytes into the group's header and GroupEnd is what the file loader makes it
// when it hands the group over: the header record's data size plus the group's size, so 20 bytes
// before the group's end after a header record, whose own 20 header bytes it never counts.
struct DirectGroupLoad {
    DirectGroupLoad(const plugin_builder::Bytes& prefix, const plugin_builder::Bytes& group,
                    const plugin_builder::Bytes& after = {})
        : bytes(prefix + group + after), file(bytes), groupStart(static_cast<std::int64_t>(prefix.size())) {
        EXPECT_TRUE(stream.Open(file.Path()));
        stream.Seek(groupStart + 16);
        const std::int64_t headerDataSize = prefix.empty() ? 0 : groupStart - RecordHeaderSize;
        form().GroupEnd = static_cast<std::int32_t>(headerDataSize + group.size());
        form().FileName = file.Path();
        form().FileNode = form().TreeView1->Items()->Add(nullptr, "file");
    }
    TForm1& form() { return *harness.form; }

    FormHarness harness;
    plugin_builder::Bytes bytes;
    plugin_builder::TempFile file;
    PluginStream stream;
    std::int64_t groupStart;
};
