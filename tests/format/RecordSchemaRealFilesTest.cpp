// The record schema over the shared real plugins, walked by the tests' own record walk: every
// FormID it places lies inside a subrecord of its tag and names a master or the file itself,
// every placed reference that is not deleted yields its base object, and the group labels it calls FormIDs are the
// FormIDs of the world, cell or topic that the group belongs to.
#include "format/RecordSchema.h"
#include "support/RecordWalk.h"
#include "support/SharedPlugins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace record_walk;

namespace {

class RealPlugin : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        file_ = WalkFile(shared_plugins::ReadOblivionPlugin(GetParam()));
    }
    WalkedFile file_;
};

bool InsideSubrecordOfTag(const WalkedRecord& record, Tag tag, std::size_t offset) {
    for (const WalkedSubrecord& s : record.subrecords) {
        if (s.tag == tag && offset >= s.dataOffset && offset + 4 <= s.dataOffset + s.size) return true;
    }
    return false;
}

TEST_P(RealPlugin, FormIdsLieInsideTheirSubrecordsAndNameAKnownFile) {
    const std::uint32_t ownIndex = static_cast<std::uint32_t>(file_.masters.size());
    for (const WalkedRecord& record : file_.records) {
        std::size_t previous = 0;
        bool first = true;
        ForEachFormId(record.type, record.data, [&](Tag tag, std::size_t offset) {
            ASSERT_TRUE(InsideSubrecordOfTag(record, tag, offset)) << "record at byte " << record.offset << ", offset " << offset;
            EXPECT_TRUE(first || offset > previous) << "record at byte " << record.offset;
            EXPECT_LE(WordAt(record.data, offset) >> 24, ownIndex) << "record at byte " << record.offset << ", offset " << offset;
            previous = offset;
            first = false;
        });
    }
}

TEST_P(RealPlugin, EveryPlacedReferenceYieldsItsBaseObject) {
    for (const WalkedRecord& record : file_.records) {
        if (record.type != Tag("REFR") && record.type != Tag("ACHR") && record.type != Tag("ACRE")) continue;
        if (record.data.empty()) continue;  // a deleted reference keeps its header only
        bool base = false;
        ForEachFormId(record.type, record.data, [&](Tag tag, std::size_t) { base = base || tag == Tag("NAME"); });
        EXPECT_TRUE(base) << "reference at byte " << record.offset;
    }
}

TEST_P(RealPlugin, GroupLabelsCalledFormIdsAreTheirOwnersFormIds) {
    for (const WalkedGroup& group : file_.groups) {
        if (!GroupLabelHoldsFormId(group.groupType)) continue;
        // World, cell and topic children follow their world, cell or topic; a cell's persistent,
        // temporary and distant children lie inside its cell-children group, labelled alike.
        const std::uint32_t owner = group.groupType >= 8 ? group.parentLabel : group.precedingRecordFormId;
        EXPECT_EQ(group.label, owner) << "group of type " << group.groupType << " at byte " << group.offset;
    }
}

INSTANTIATE_TEST_SUITE_P(SharedPlugins, RealPlugin, ::testing::ValuesIn(shared_plugins::OblivionPlugins()),
                         [](const auto& info) { return shared_plugins::TestName(info.param); });

}  // namespace
