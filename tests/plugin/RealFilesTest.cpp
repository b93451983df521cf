// The real plugins: each loads to the tree its own structure implies. Foreign, damaged and cut
// files end their loads, and every record object holds bytes that are in the file.
#include "LoaderTestSupport.h"
#include "format/GroupTypeTable.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tag.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

using namespace plugin_builder;

namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(TestData(folder))) paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

struct ExpectedGroup {
    std::string node;
    bool flat = false;  // holds only records of its label's type, so the scan finds all of them
    std::vector<std::string> records;
    std::vector<std::size_t> starts;
};

std::string FirstEditorId(const Bytes& bytes, std::size_t record) {
    const std::size_t data = record + 20;
    if (data + 6 > bytes.size() || !(Tag::Of(&bytes[data]) == Tag("EDID"))) return "";
    const std::size_t length = MakeUInt32LE(bytes[data + 4], bytes[data + 5], 0, 0);
    const std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(data + 6),
                           bytes.begin() + static_cast<std::ptrdiff_t>(data + 6 + length));
    return text.substr(0, text.find('\0'));
}

// The listed top-level groups of a well-formed file, found by following the sizes.
std::vector<ExpectedGroup> ListedGroups(const Bytes& bytes) {
    std::vector<ExpectedGroup> groups;
    std::size_t at = 20 + MakeUInt32LE(&bytes[4]);
    while (at + 20 <= bytes.size()) {
        EXPECT_EQ(Tag::Of(&bytes[at]), Tag("GRUP")) << at;
        const std::size_t size = MakeUInt32LE(&bytes[at + 4]);
        const std::string label(reinterpret_cast<const char*>(&bytes[at + 8]), 4);
        if (FindGroupType(Tag::Of(label.data()))) {
            ExpectedGroup group;
            group.node = label + "-Group";
            group.flat = label != "WRLD";
            for (std::size_t record = at + 20; record < at + size && group.flat;
                 record += 20 + MakeUInt32LE(&bytes[record + 4])) {
                group.flat = Tag::Of(&bytes[record]) == Tag::Of(label.data());
                group.records.push_back(FirstEditorId(bytes, record));
                group.starts.push_back(record);
            }
            groups.push_back(group);
        }
        at += size;
    }
    EXPECT_EQ(at, bytes.size());
    return groups;
}

// Every record object under the file node holds Size + 20 bytes that occur in bytes.
void ExpectObjectsFromTheFile(const TForm1& form, const Bytes& bytes) {
    for (TTreeNode* node = form.TreeView1->Items()->GetFirstNode(); node != nullptr; node = node->GetNext()) {
        const IObj* object = ObjectOf(node);
        if (object == nullptr) continue;
        ASSERT_LE(static_cast<std::size_t>(object->Size) + 20, bytes.size()) << node->Text();
        const std::uint8_t* raw = object->Raw.get();
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::boyer_moore_horspool_searcher(raw, raw + object->Size + 20)),
                  bytes.end())
            << node->Text();
    }
}

}  // namespace

TEST(RealPlugins, EachLoadsItsListedGroupsAndTheRecordsOfItsFlatGroups) {
    for (const std::string& path : FilesIn("oblivion")) {
        SCOPED_TRACE(path);
        const Bytes bytes = ReadFileBytes(path);
        const std::vector<ExpectedGroup> expected = ListedGroups(bytes);
        FormHarness harness;
        harness.Open(path);
        ASSERT_EQ(TopTexts(*harness.form), std::vector<std::string>{path});
        EXPECT_EQ(harness.form->StatusBar1->SimpleText(), "Load complete!   -   100%");
        const TTreeNode* file = harness.form->TreeView1->Items()->TopItem(0);
        std::vector<std::string> groupTexts;
        for (const ExpectedGroup& group : expected) groupTexts.push_back(group.node);
        ASSERT_EQ(ChildTexts(file), groupTexts);
        for (std::size_t g = 0; g < expected.size(); ++g) {
            if (!expected[g].flat) continue;
            SCOPED_TRACE(expected[g].node);
            const TTreeNode* group = file->Item(static_cast<int>(g));
            ASSERT_EQ(ChildTexts(group), expected[g].records);
            for (std::size_t r = 0; r < expected[g].starts.size(); ++r) {
                const IObj* object = ObjectOf(group->Item(static_cast<int>(r)));
                ASSERT_NE(object, nullptr);
                EXPECT_EQ(RawOf(object), Slice(bytes, expected[g].starts[r], object->Size + 20));
            }
        }
        ExpectObjectsFromTheFile(*harness.form, bytes);
    }
}

TEST(RealPlugins, TheWorldspaceOfAnExteriorPluginCarriesItsWholeChildrenGroup) {
    const std::string path = TestData("oblivion/OOStartingMod.esp");
    const Bytes bytes = ReadFileBytes(path);
    FormHarness harness;
    harness.Open(path);
    const TTreeNode* file = harness.form->TreeView1->Items()->TopItem(0);
    const TTreeNode* wrld = nullptr;
    for (int i = 0; i < file->Count(); ++i)
        if (file->Item(i)->Text() == "WRLD-Group") wrld = file->Item(i);
    ASSERT_NE(wrld, nullptr);
    ASSERT_GT(wrld->Count(), 0);
    bool sawObject = false;
    for (int i = 0; i < wrld->Count(); ++i) {
        const IObj* world = ObjectOf(wrld->Item(i));
        if (world == nullptr) continue;
        sawObject = true;
        const std::uint32_t w = MakeUInt32LE(world->Raw.get() + 4);
        ASSERT_TRUE((Tag::Of(world->Raw.get()) == Tag("WRLD")));
        ASSERT_TRUE((Tag::Of(world->Raw.get() + 20 + w) == Tag("GRUP")));
        EXPECT_EQ(world->Size, w + MakeUInt32LE(world->Raw.get() + 24 + w));
        EXPECT_EQ(wrld->Item(i)->Item(0)->Text(), "CELL: X,Y  | H: 1");
    }
    EXPECT_TRUE(sawObject);
}

TEST(DamagedPlugins, ForeignDamagedAndCutFilesEndTheirLoads) {
    std::vector<std::string> paths = FilesIn("oblivion");
    for (const std::string& path : FilesIn("foreign")) paths.push_back(path);
    std::mt19937 random(7);
    for (const std::string& path : paths) {
        const Bytes whole = ReadFileBytes(path);
        std::vector<Bytes> variants = {whole};
        const std::size_t step = std::max<std::size_t>(1, whole.size() / 60);
        for (std::size_t keep = 0; keep < whole.size(); keep += (keep < 64 ? 1 : step)) variants.push_back(Truncated(whole, keep));
        for (int flip = 0; flip < 20 && !whole.empty(); ++flip) {
            Bytes damaged = whole;
            for (int i = 0; i < 4; ++i) damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
            variants.push_back(damaged);
        }
        for (const Bytes& variant : variants) {
            SCOPED_TRACE(path + " variant of " + std::to_string(variant.size()) + " bytes");
            TempFile file(variant);
            FormHarness harness;
            harness.Open(file.Path());
            ASSERT_EQ(harness.form->StatusBar1->SimpleText(), "Load complete!   -   100%");
            ExpectObjectsFromTheFile(*harness.form, variant);
            if (HasFatalFailure()) return;
        }
    }
}
