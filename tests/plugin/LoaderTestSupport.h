// Helpers for the loader tests: a file loaded through "Open File" with the texts its status line
// showed, and the file browser as texts.
#pragma once

#include "support/FormHarness.h"
#include "support/PluginBuilder.h"
#include "format/Layout.h"
#include "plugin/Iobject.h"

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

// Every text the status line shows, in order.
struct StatusLog : TControlObserver {
    explicit StatusLog(TStatusBar* bar) { bar->SetObserver(this); }
    void ControlChanged(TControl& control) override { texts.push_back(static_cast<TStatusBar&>(control).SimpleText()); }
    std::vector<std::string> texts;
};

// A file of the given bytes, loaded through "Open File".
struct Loaded {
    explicit Loaded(const plugin_builder::Bytes& contents) : bytes(contents), file(contents) { harness.Open(file.Path()); }
    TForm1& form() { return *harness.form; }
    const TTreeNode* fileNode() { return form().TreeView1->Items()->TopItem(0); }

    FormHarness harness;
    StatusLog log{harness.form->StatusBar1};
    plugin_builder::Bytes bytes;
    plugin_builder::TempFile file;
};

// The data size of HeaderRecord(): the loaders count it, not its 20 header bytes.
inline std::int32_t HeaderDataSize() { return static_cast<std::int32_t>(plugin_builder::HeaderRecord().size()) - 20; }
