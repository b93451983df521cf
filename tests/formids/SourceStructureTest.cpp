// The structure read of a source: each group's contents in file order at every depth, an empty
// group still a group, and every item a view of its own bytes at its offset in the file.
#include "GameReadyFixture.h"

#include "format/Layout.h"
#include "formids/SourceStructure.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace plugin_builder;
using namespace game_ready_fixture;

// Each item as "offset:type:FormID" for a record or "offset:(...)" around a group's contents.
std::string Shape(const SourceStructure& structure, std::span<const SourceItem> items) {
    std::ostringstream text;
    for (const SourceItem& item : items) {
        text << structure.OffsetOf(item) << ":";
        if (IsGroup(item)) {
            EXPECT_EQ(item.Bytes().size(), GroupHeaderSize);
            text << "(" << Shape(structure, item.Children()) << ")";
        } else {
            text << RecordTypeOf(item).Text() << ":" << (RecordFormIdOf(item) & 0xFFF) << " ";
        }
    }
    return text.str();
}

TEST(SourceStructure, HoldsEveryGroupsContentsInOrderAtEveryDepth) {
    const Bytes header = plugin_builder::HeaderRecord();
    const Bytes a = Rec("CELL", 0x001), b = Rec("REFR", 0x002, Frid(0x1234)), c = Rec("CELL", 0x003);
    const Bytes inner = CellChildren(0x001, TemporaryChildren(0x001, b) + NestedGroup(0x7, 8, {}));
    const Bytes file = header + Group("CELL", InteriorBlock(0, a + inner + c)) + Group("GLOB", {});
    const Expected<SourceStructure, MergeProblem> read = ReadSourceStructure(file);
    ASSERT_TRUE(read);
    const std::size_t g = GroupHeaderSize, h = header.size();
    const std::size_t childrenAt = h + 2 * g + a.size();
    std::ostringstream expected;
    expected << h << ":(" << h + g << ":(" << h + 2 * g << ":CELL:1 " << childrenAt << ":(" << childrenAt + g << ":("
             << childrenAt + 2 * g << ":REFR:2 )" << childrenAt + 2 * g + b.size() << ":())" << childrenAt + inner.size()
             << ":CELL:3 ))" << h + g + InteriorBlock(0, a + inner + c).size() << ":()";
    EXPECT_EQ(Shape(*read, read->top), expected.str());

    const SourceItem& refr = read->top[0].Children()[0].Children()[1].Children()[0].Children()[0];
    EXPECT_EQ(Bytes(refr.Bytes().begin(), refr.Bytes().end()), b);
    EXPECT_EQ(read->PlaceOf(refr), (RecordPlace{Tag("REFR"), 0x002, childrenAt + 2 * g}));
}

TEST(SourceStructure, KeepsItsViewsWhenMoved) {
    const Bytes file = plugin_builder::HeaderRecord() + Group("GLOB", Rec("GLOB", 0x001) + Rec("GLOB", 0x002));
    Expected<SourceStructure, MergeProblem> read = ReadSourceStructure(file);
    ASSERT_TRUE(read);
    std::vector<SourceStructure> held;
    held.push_back(std::move(*read));
    held.emplace_back();  // the first moved again as the list grows
    ASSERT_EQ(held[0].top.size(), 1u);
    ASSERT_EQ(held[0].top[0].Children().size(), 2u);
    EXPECT_EQ(RecordFormIdOf(held[0].top[0].Children()[1]), 0x002u);
}

}  // namespace
