// The header readers and writers over hand-made bytes: each field from its own word, least
// significant byte first, and the same bytes written back from the fields.
#include "format/Headers.h"
#include "format/Layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The alternative held in fields decides which reader and writer the test runs, so one table
// serves both kinds of header.
struct HeaderCase {
    const char* name;
    Bytes bytes;
    std::variant<RecordHeaderFields, GroupHeaderFields> fields;
};
// GoogleTest finds this overload by lookup and prints a failing parameter by its name instead of
// its raw content.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class HeaderFields : public testing::TestWithParam<HeaderCase> {};

// The reader gets the case's bytes and the writer gets the expected fields, not the ones just
// read, so an error in one cannot cancel the same error in the other. In "Record" the bytes 10 32
// 54 76 must read as 0x76543210 and be written back in that order.
TEST_P(HeaderFields, AreReadFromTheBytesAndWriteThemBack) {
    const HeaderCase& c = GetParam();
    // The readers get a bare pointer without a length, so a row with the wrong byte count has to
    // stop the test before they run.
    ASSERT_EQ(c.bytes.size(), 20u);
    // No case holds the byte 0xAA, so a byte the writer leaves untouched shows up in the final
    // comparison.
    Bytes written(20, 0xAA);
    if (const auto* record = std::get_if<RecordHeaderFields>(&c.fields)) {
        EXPECT_EQ(ReadRecordHeader(c.bytes.data()), *record);
        WriteRecordHeader(written.data(), *record);
    } else {
        const auto& group = std::get<GroupHeaderFields>(c.fields);
        EXPECT_EQ(ReadGroupHeader(c.bytes.data()), group);
        WriteGroupHeader(written.data(), group);
    }
    EXPECT_EQ(written, c.bytes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Made, HeaderFields, testing::Values(
    HeaderCase{"Record",
        {'N', 'P', 'C', '_', 0x10, 0x32, 0x54, 0x76, 0x01, 0x00, 0x04, 0x00, 0xEF, 0xCD, 0xAB, 0x01,
         0x78, 0x56, 0x34, 0x12},
        RecordHeaderFields{Tag("NPC_"), 0x76543210, RecordFlagCompressed | RecordFlagMaster, 0x01ABCDEF, 0x12345678}},
    HeaderCase{"RecordOfTheHighestWords",
        {'B', 'O', 'O', 'K', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
         0xFF, 0xFF, 0xFF, 0x80},
        RecordHeaderFields{Tag("BOOK"), 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x80FFFFFF}},
    HeaderCase{"TopLevelGroupMadeHere",  // the stamp left to its default: the writer's own
        {'G', 'R', 'U', 'P', 0x30, 0x01, 0x00, 0x00, 'B', 'O', 'O', 'K', 0x00, 0x00, 0x00, 0x00,
         0x1E, 0x27, 0x00, 0x00},
        GroupHeaderFields{.size = 0x130, .label = Tag("BOOK").Value(), .type = TopLevelGroupType}},
    HeaderCase{"ChildrenGroupWithAFormIdLabelAndAStampOfItsOwn",
        {'G', 'R', 'U', 'P', 0x14, 0x00, 0x00, 0x80, 0xB3, 0xA2, 0x01, 0x00, 0x06, 0x00, 0x00, 0x00,
         0x0B, 0x09, 0x12, 0x00},
        GroupHeaderFields{0x80000014, 0x0001A2B3, CellChildrenGroupType, 0x0012090B}},
    HeaderCase{"GroupOfATypeBelowZero",
        {'G', 'R', 'U', 'P', 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF,
         0x00, 0x00, 0x00, 0x00},
        GroupHeaderFields{20, 0, -2, 0}}));
// clang-format on

TEST(SubrecordHeader, IsItsTagAndATwoByteSize) {
    // The size bytes 34 82 make 0x8234, which is above 0x7FFF, so a sign-extended read would come
    // out negative. The trailing 0xFF would show up if more than two bytes were taken.
    const Bytes bytes = {'E', 'D', 'I', 'D', 0x34, 0x82, 0xFF};
    const SubrecordHeaderFields header = ReadSubrecordHeader(bytes.data());
    EXPECT_EQ(header.tag, Tag("EDID"));
    EXPECT_EQ(header.dataSize, 0x8234);
}

// The offsets that name single fields, for reports and for rewriting one field in place, lie
// where the readers find those fields.
TEST(FieldOffsets, AreWhereTheReadersFindTheirFields) {
    struct Field {
        const char* name;
        int offset;
        std::function<std::uint32_t(const std::uint8_t*)> read;
        // The subrecord row overrides this with 0x5678, because its two-byte size takes just the
        // first two stored bytes, 78 56.
        std::uint32_t expected = 0x12345678;  // of the word 0x12345678 put at the offset
    };
    const Field fields[] = {
        {"record data size", RecordDataSizeOffset, [](const std::uint8_t* h) { return ReadRecordHeader(h).dataSize; }},
        {"record FormID", RecordFormIdOffset, [](const std::uint8_t* h) { return ReadRecordHeader(h).formId; }},
        {"group size", GroupSizeOffset, [](const std::uint8_t* h) { return ReadGroupHeader(h).size; }},
        {"group label", GroupLabelOffset, [](const std::uint8_t* h) { return ReadGroupHeader(h).label; }},
        {"group type", GroupTypeOffset,
         [](const std::uint8_t* h) { return static_cast<std::uint32_t>(ReadGroupHeader(h).type); }},
        {"subrecord data size", SubrecordDataSizeOffset,
         [](const std::uint8_t* h) { return std::uint32_t{ReadSubrecordHeader(h).dataSize}; }, 0x5678},
    };
    for (const Field& field : fields) {
        Bytes header(20, 0);
        // The four bytes differ, so a shifted read cannot match: one byte too far finds 56 34 12
        // 00, which is 0x00123456.
        StoreUInt32LE(header.data() + field.offset, 0x12345678);
        EXPECT_EQ(field.read(header.data()), field.expected) << field.name;
    }
}

// The readers are usable at compile time.
constexpr std::uint8_t kGroup[20] = {'G', 'R', 'U', 'P', 20, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0x1E, 0x27, 0, 0};
// A reader that stops being constexpr breaks the build here. The bytes 1E 27 00 00 give the stamp
// 0x271E, which must equal WrittenGroupStamp.
static_assert(ReadGroupHeader(kGroup) == GroupHeaderFields{20, 1, CellTemporaryChildrenGroupType, WrittenGroupStamp});

}  // namespace
