// A source whose record header is rewritten in memory after its structure was read, as a mapped
// file another program writes to: the merge takes every record's size, FormID and flags from the
// one read of the structure, so it writes what it planned, in the planned sizes, and only the
// bytes it copies as they are carry the change (which the check of the files after the writing
// then refuses, see "Changed source" in docs/behaviour.md).
#include "GameReadyFixture.h"

#include "format/Headers.h"
#include "format/LittleEndian.h"
#include "format/Tag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

using namespace plugin_builder;
using namespace game_ready_fixture;

std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> Carried(const Merged& merged) {
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> carried;
    for (const GameReadyReport::Carried& record : merged.file->report.carried)
        carried.emplace_back(record.recordType.Value(), record.from, record.to);
    return carried;
}

TEST(GameReadySourceChange, AHeaderRewrittenAfterTheStructureIsReadChangesNothingThatWasPlanned) {
    constexpr std::size_t FlagsOffset = 8;
    const Bytes first = Rec("GLOB", 0x01000900, Frid(0x00001234) + Subrecord("DATA", Bytes(16)));
    // Its reference past the master list is rewritten, so that the writing reads this record too.
    const Bytes second = Rec("GLOB", 0x01000901, Frid(0x02000055));
    const Bytes file = HeaderRecord(Masters({"Oblivion.esm"})) + Group("GLOB", first + second);
    const std::size_t firstAt = file.size() - second.size() - first.size();
    const auto request = [](ByteSpan bytes) {
        GameReadyRequest made;
        made.sources.push_back({"A.esp", bytes, {}, std::nullopt});
        made.groups.push_back({Tag("GLOB"), {0}});
        return made;
    };
    const Merged asRead = MergeRequest(request(file));
    ASSERT_TRUE(asRead.file) << asRead.Why();
    const auto written = std::search(asRead.bytes.begin(), asRead.bytes.end(), first.begin(), first.end());
    ASSERT_NE(written, asRead.bytes.end());  // the first record is written as read
    const auto writtenAt = static_cast<std::size_t>(written - asRead.bytes.begin());

    const struct {
        const char* field;
        std::size_t offset;
        std::uint32_t value;
    } changes[] = {
        {"FormID", RecordFormIdOffset, 0x01000999},
        {"flags: compressed", FlagsOffset, kCompressed},
        {"data size", RecordDataSizeOffset, 4},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.field);
        Bytes changing = file;
        int located = 0;
        // The objects are collected last record first: the first record's is the last look at
        // the bytes before the plan is made.
        const FormIdLocator changeAfterTheLastLook = FridLocatorChangingAfter(
            2, located, [&] { StoreUInt32LE(changing.data() + firstAt + change.offset, change.value); });
        const Merged merged = MergeRequest(request(changing), changeAfterTheLastLook);
        ASSERT_EQ(located, 2);
        ASSERT_TRUE(merged.file) << merged.Why();
        Bytes expected = asRead.bytes;
        StoreUInt32LE(expected.data() + writtenAt + change.offset, change.value);
        EXPECT_EQ(merged.bytes, expected);
        EXPECT_EQ(Carried(merged), Carried(asRead));
        EXPECT_EQ(merged.file->report.recordsRemapped, asRead.file->report.recordsRemapped);
    }
}

}  // namespace
