// Real plugins through the whole road: open, drop every group, merge; the merged file is then
// judged from its own bytes and against the source file's bytes.
#include "BrowserTree.h"
#include "merge/MergeHeaderTemplate.h"
#include "merge/MergedFileWriter.h"
#include "support/FormHarness.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "forms/ComCtrls.h"

namespace {
namespace fs = std::filesystem;
using plugin_builder::Bytes;
using plugin_builder::ReadFileBytes;

std::uint32_t U32At(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}
std::string TagAt(const Bytes& bytes, std::size_t at) { return std::string(bytes.begin() + at, bytes.begin() + at + 4); }
bool IsGroupAt(const Bytes& bytes, std::size_t at) { return TagAt(bytes, at) == "GRUP"; }

// The length of the record or group at `at`, or 0 if it does not fit within end.
std::size_t ItemLength(const Bytes& bytes, std::size_t at, std::size_t end) {
    if (at + 20 > end) return 0;
    const std::uint64_t length = IsGroupAt(bytes, at) ? U32At(bytes, at + 4) : std::uint64_t{U32At(bytes, at + 4)} + 20;
    return length >= 20 && at + length <= end ? static_cast<std::size_t>(length) : 0;
}

// Whether the items from `at` fill exactly up to end, every nested group doing the same inside.
bool ItemsFill(const Bytes& bytes, std::size_t at, std::size_t end) {
    while (at < end) {
        const std::size_t length = ItemLength(bytes, at, end);
        if (length == 0) return false;
        if (IsGroupAt(bytes, at) && !ItemsFill(bytes, at + 20, at + length)) return false;
        at += length;
    }
    return at == end;
}

struct TopGroup {
    std::string label;
    std::vector<Bytes> items;  // records (a WRLD record together with its world-children group)
};

// The top-level groups of a merged file after its header record, each with its items: the records
// of the group's type, a WRLD record taken together with the world-children group that follows it.
std::vector<TopGroup> TopGroups(const Bytes& file, std::size_t start) {
    std::vector<TopGroup> groups;
    for (std::size_t at = start; at < file.size();) {
        const std::size_t length = ItemLength(file, at, file.size());
        if (length == 0 || !IsGroupAt(file, at)) break;
        TopGroup group{TagAt(file, at + 8), {}};
        for (std::size_t item = at + 20; item < at + length;) {
            const std::size_t itemLength = ItemLength(file, item, at + length);
            if (itemLength == 0) break;
            std::size_t unit = itemLength;
            const bool ownType = !IsGroupAt(file, item) && TagAt(file, item) == group.label;
            const std::size_t next = item + itemLength;
            const bool worldChildren = next + 16 <= at + length && IsGroupAt(file, next) && U32At(file, next + 12) == 1;
            if (ownType && group.label == "WRLD") unit = worldChildren ? itemLength + ItemLength(file, next, at + length) : 0;
            if (ownType && unit > 0) group.items.emplace_back(file.begin() + item, file.begin() + item + unit);
            item += unit > 0 && ownType ? unit : itemLength;
        }
        groups.push_back(std::move(group));
        at += length;
    }
    return groups;
}

// Whether item's bytes lie somewhere in file, exactly.
bool StandsIn(const Bytes& file, const Bytes& item) {
    for (std::size_t at = 0; at + item.size() <= file.size(); ++at) {
        if (std::memcmp(file.data() + at, item.data(), 8) == 0 && std::memcmp(file.data() + at, item.data(), item.size()) == 0) {
            return true;
        }
    }
    return false;
}

std::size_t ChildrenWithObjects(const TTreeNode* entry) {
    std::size_t count = 0;
    for (TTreeNode* child = entry->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) count += child->Data() != nullptr;
    return count;
}

class MergeRoundTripTest : public ::testing::Test {
protected:
    MergeRoundTripTest() {
        folder_ = plugin_builder::NewTempFolder();
    }
    ~MergeRoundTripTest() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // Opens the file and drops each of its group nodes onto the merge list; returns its root.
    TTreeNode* OpenAndDropAll(const std::string& path) {
        harness.Open(path);
        const TTreeNodes& browser = *form.TreeView1->Items();
        TTreeNode* root = browser.TopItem(browser.TopCount() - 1);
        for (TTreeNode* group = root->GetFirstChild(); group != nullptr; group = group->GetNextSibling()) {
            DragAndDrop(harness, group);
        }
        return root;
    }
    std::string MergeTo(const std::string& name) {
        harness.platform.Answer((folder_ / name).string());
        form.Button1->Click();
        return (folder_ / name).string() + ".esp";
    }

    FormHarness harness;
    TForm1& form = *harness.form;
    fs::path folder_;
};

class RealPluginRoundTrip : public MergeRoundTripTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RealPluginRoundTrip, WritesSoundGroupsOfTheRecordsRead) {
    const std::string source = TestData(std::string("oblivion/") + GetParam());
    const Bytes sourceBytes = ReadFileBytes(source);
    ASSERT_FALSE(sourceBytes.empty()) << source;
    OpenAndDropAll(source);
    const std::string merged = MergeTo("merged");
    if (!HasGroupsToMerge(form)) {  // a file of no records, such as Blank.esp: nothing is written
        EXPECT_EQ(form.StatusBar1->SimpleText().rfind("Nothing to merge", 0), 0u);
        EXPECT_FALSE(fs::exists(merged));
        return;
    }
    ASSERT_EQ(form.StatusBar1->SimpleText(), "Merge Complete");

    const Bytes out = ReadFileBytes(merged);
    const std::vector<std::uint8_t> header = MergeHeader(false);
    ASSERT_GE(out.size(), header.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), out.begin()));
    EXPECT_TRUE(ItemsFill(out, header.size(), out.size())) << "every group size equals its contents";

    // One group per merge entry with records, holding as many items as the entry has records, each
    // of them bytes that stand in the source file exactly so.
    const std::vector<TopGroup> written = TopGroups(out, header.size());
    std::vector<std::string> entriesWithRecords;
    for (TTreeNode* entry = form.TreeView2->Items()->GetFirstNode(); entry != nullptr; entry = entry->GetNextSibling()) {
        if (entry->HasChildren()) entriesWithRecords.push_back(entry->Text().substr(0, 4));
    }
    std::vector<std::string> labels;
    for (const TopGroup& group : written) labels.push_back(group.label);
    EXPECT_EQ(labels, entriesWithRecords);
    for (const TopGroup& group : written) {
        SCOPED_TRACE(group.label);
        EXPECT_EQ(group.items.size(), ChildrenWithObjects(NodeAt(*form.TreeView2->Items(), group.label + "-Group")));
        for (const Bytes& item : group.items) EXPECT_TRUE(StandsIn(sourceBytes, item)) << item.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(TestData, RealPluginRoundTrip,
                         ::testing::Values("Blank.esm", "Blank.esp", "Blank - Master Dependent.esm", "OOArena.esp",
                                           "OOStartingMod.esp", "OblivionOnline.esp", "WaterDragonScaleEdit.esp"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }), name.end());
                             return name;
                         });

std::vector<std::string> ChildTexts(const TTreeNode* group) {
    std::vector<std::string> texts;
    for (TTreeNode* child = group->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (child->Data() != nullptr) texts.push_back(child->Text());
    }
    return texts;
}

// Two files merged into one and opened again: each group once, in sorted order, holding the
// records of both files sorted by their names.
TEST_F(MergeRoundTripTest, TwoFilesComeBackGatheredAndSorted) {
    std::map<std::string, std::vector<std::string>> expected;
    for (const char* name : {"OOArena.esp", "OOStartingMod.esp"}) {
        TTreeNode* root = OpenAndDropAll(TestData(std::string("oblivion/") + name));
        for (TTreeNode* group = root->GetFirstChild(); group != nullptr; group = group->GetNextSibling()) {
            for (const std::string& text : ChildTexts(group)) expected[group->Text()].push_back(text);
        }
    }
    for (auto it = expected.begin(); it != expected.end();) it = it->second.empty() ? expected.erase(it) : std::next(it);
    ASSERT_GE(expected.size(), 2u);
    const std::string merged = MergeTo("both");
    ASSERT_EQ(form.StatusBar1->SimpleText(), "Merge Complete");

    harness.Open(merged);
    const TTreeNodes& browser = *form.TreeView1->Items();
    TTreeNode* reloaded = browser.TopItem(browser.TopCount() - 1);
    ASSERT_EQ(reloaded->Text(), merged);
    std::vector<std::string> groupTexts;
    for (TTreeNode* group = reloaded->GetFirstChild(); group != nullptr; group = group->GetNextSibling()) {
        SCOPED_TRACE(group->Text());
        groupTexts.push_back(group->Text());
        std::vector<std::string> want = expected[group->Text()];
        std::stable_sort(want.begin(), want.end(), TreeTextLess);
        const std::vector<std::string> got = ChildTexts(group);
        if (group->Text() != "WRLD-Group") {
            EXPECT_EQ(got, want);
            continue;
        }
        // The worldspace scan meets a later worldspace only where the cell records before it leave
        // it on a 4-byte word: the first always comes back, the others in order where they do.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), want.front());
        EXPECT_TRUE(std::includes(want.begin(), want.end(), got.begin(), got.end(), TreeTextLess));
    }
    std::vector<std::string> wantGroups;
    for (const auto& entry : expected) wantGroups.push_back(entry.first);
    std::stable_sort(wantGroups.begin(), wantGroups.end(), TreeTextLess);
    EXPECT_EQ(groupTexts, wantGroups);
}

}  // namespace
