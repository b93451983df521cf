// Walking a record's subrecords, the long "XXXX" form and the places where the walk must stop.
#include "format/Subrecords.h"
#include "format/Tag.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
using namespace plugin_builder;

struct Seen {
    std::string tag;
    std::size_t offset;
    std::size_t size;
    bool operator==(const Seen&) const = default;
};

struct WalkCase {
    const char* name;
    Bytes data;
    std::vector<Seen> seen;
    std::optional<SubrecordBreak> broken;
};

Bytes LongData() { return Bytes(70000, 0xAB); }

std::vector<WalkCase> WalkCases() {
    const Bytes edid = Edid("Id");  // 6 + 3 bytes
    return {
        {"Empty", {}, {}, std::nullopt},
        {"InOrder", edid + plugin_builder::Subrecord("DATA", U32(7)), {{"EDID", 0, 3}, {"DATA", 9, 4}}, std::nullopt},
        {"EmptySubrecord", plugin_builder::Subrecord("FULL", {}), {{"FULL", 0, 0}}, std::nullopt},
        {"LongSizedByXXXX",
         edid + plugin_builder::Subrecord("XXXX", U32(70000)) + Chars("DATA") + U16(0) + LongData() + Edid("B"),
         {{"EDID", 0, 3}, {"DATA", 19, 70000}, {"EDID", 70025, 2}},
         std::nullopt},
        {"HeaderCut", edid + Chars("DATA") + Bytes{1}, {{"EDID", 0, 3}}, SubrecordBreak{9, true, 0}},
        {"DataOverruns", edid + Chars("DATA") + U16(5) + Bytes{1, 2}, {{"EDID", 0, 3}}, SubrecordBreak{9, false, 5}},
        {"LongDataOverruns",
         plugin_builder::Subrecord("XXXX", U32(70000)) + Chars("DATA") + U16(0) + Bytes(100, 0),
         {},
         SubrecordBreak{10, false, 70000}},
        {"XXXXAtTheEnd", edid + plugin_builder::Subrecord("XXXX", U32(5)), {{"EDID", 0, 3}}, std::nullopt},
    };
}

class WalkSubrecordsTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkSubrecordsTest, VisitsWhatFitsAndSaysWhereItStops) {
    const WalkCase& c = GetParam();
    std::vector<Seen> seen;
    const auto broken = WalkSubrecords(c.data, [&](const ::Subrecord& s) {
        seen.push_back({s.tag.Text(), s.offset, s.data.size()});
        // The data is a view into the record's bytes, right after the header.
        EXPECT_EQ(s.data.data(), c.data.data() + s.offset + 6);
    });
    EXPECT_EQ(seen, c.seen);
    ASSERT_EQ(broken.has_value(), c.broken.has_value());
    if (broken) {
        EXPECT_EQ(broken->offset, c.broken->offset);
        EXPECT_EQ(broken->headerCut, c.broken->headerCut);
        EXPECT_EQ(broken->size, c.broken->size);
    }
    EXPECT_EQ(ForEachSubrecord(c.data, [](const ::Subrecord&) {}), !c.broken);
}

INSTANTIATE_TEST_SUITE_P(Records, WalkSubrecordsTest, ::testing::ValuesIn(WalkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
