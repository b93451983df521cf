// The header record: its fields from a real master-dependent file, and every way it can be broken.
#include "format/FormId.h"
#include "format/GameDetection.h"
#include "format/HeaderRecord.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>

namespace {
using namespace plugin_builder;

TEST(HeaderRecord, ReadsAllItsFieldsFromARealFile) {
    const Bytes bytes = ReadFileBytes(TORVEX_TESTDATA_DIR "/oblivion/Blank - Master Dependent.esm");
    const HeaderRecordRead read = ReadHeaderRecord(bytes);
    ASSERT_EQ(read.problem, HeaderRecordProblem::None);
    EXPECT_TRUE(read.hedrRead);
    // The record header takes 20 bytes and the data 0x3E, which is 62, so the record ends at 82.
    EXPECT_EQ(read.end, 20u + 0x3E);
    // The leading colons pick the parsed type; without them the name would also match the builder
    // function of the same name from plugin_builder.
    const ::HeaderRecord& h = read.header;
    EXPECT_TRUE(h.master);
    EXPECT_FLOAT_EQ(h.version, 0.8f);
    EXPECT_EQ(h.recordCount, 9u);
    EXPECT_EQ(h.nextObjectId, 0xCEAu);
    EXPECT_EQ(h.author, "");
    ASSERT_EQ(h.masters.size(), 1u);
    EXPECT_EQ(h.masters[0].name, "Blank.esm");
    EXPECT_EQ(h.masters[0].data, 0u);
}

TEST(HeaderRecord, ReadsAuthorDescriptionAndMastersInOrder) {
    const Bytes bytes = plugin_builder::HeaderRecord(plugin_builder::Subrecord("CNAM", Text("Me")) + plugin_builder::Subrecord("SNAM", Text("About")) +
                                     plugin_builder::Subrecord("MAST", Text("Oblivion.esm")) +
                                     plugin_builder::Subrecord("DATA", U32(0x01020304) + U32(5)) + plugin_builder::Subrecord("MAST", Text("Two.esp")));
    const HeaderRecordRead read = ReadHeaderRecord(bytes);
    ASSERT_EQ(read.problem, HeaderRecordProblem::None);
    EXPECT_FALSE(read.header.master);
    EXPECT_EQ(read.header.author, "Me");
    EXPECT_EQ(read.header.description, "About");
    ASSERT_EQ(read.header.masters.size(), 2u);
    EXPECT_EQ(read.header.masters[0].name, "Oblivion.esm");
    // The eight bytes are one little-endian number, so the first word written is the low half and
    // the 5 lands in the high half.
    EXPECT_EQ(read.header.masters[0].data, 0x0000000501020304u);
    EXPECT_EQ(read.header.masters[1].name, "Two.esp");
    // No DATA follows the second MAST, which must be told apart from a DATA that holds zero.
    EXPECT_EQ(read.header.masters[1].data, std::nullopt);
}

// One damaged file and the report expected for it: offset is where the trouble lies in the file,
// and size is the offending size, or 0 where the case has none to report.
struct BrokenHeader {
    const char* name;
    Bytes bytes;
    HeaderRecordProblem problem;
    std::size_t offset;
    std::uint64_t size;
    bool hedrRead;
};

// Overwrites only the size field at offset 4 of its own copy and leaves the data as it is, so the
// declared size and the real one disagree.
Bytes WithDataSize(Bytes bytes, std::uint32_t size) {
    PutU32(bytes, 4, size);
    return bytes;
}

class BrokenHeaderTest : public ::testing::TestWithParam<BrokenHeader> {};

TEST_P(BrokenHeaderTest, SaysWhatBreaksAndWhere) {
    const BrokenHeader& c = GetParam();
    const HeaderRecordRead read = ReadHeaderRecord(c.bytes);
    EXPECT_EQ(read.problem, c.problem);
    EXPECT_EQ(read.offset, c.offset);
    EXPECT_EQ(read.size, c.size);
    // Tells whether HEDR was read before the trouble was met, so fields from it can be present
    // even when a problem is reported.
    EXPECT_EQ(read.hedrRead, c.hedrRead);
}

// Offsets count from the start of the file. The plain header has 18 data bytes, a 6-byte subrecord
// header and 12 bytes of HEDR, so declaring 19 overruns by one. In the last case MAST starts at 20
// + 18 = 38 and declares 6 bytes, the five letters and a NUL, while the record leaves it 2; HEDR
// came first and was read.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenHeaderTest,
    ::testing::Values(
        BrokenHeader{"Empty", {}, HeaderRecordProblem::Missing, 0, 0, false},
        BrokenHeader{"OtherRecordFirst", Record("BOOK", Edid("B")), HeaderRecordProblem::Missing, 0, 0, false},
        BrokenHeader{"ShortOfItsHeader", Truncated(plugin_builder::HeaderRecord(), 19), HeaderRecordProblem::Missing, 0, 0, false},
        BrokenHeader{"DataPastTheEnd", WithDataSize(plugin_builder::HeaderRecord(), 19), HeaderRecordProblem::OverrunsFile, 4, 19, false},
        BrokenHeader{"HedrCut", WithDataSize(plugin_builder::HeaderRecord(), 4) + Bytes(0), HeaderRecordProblem::SubrecordCut, 20, 0, false},
        BrokenHeader{"HedrShort", Record("TES4", plugin_builder::Subrecord("HEDR", U32(0) + U32(0))), HeaderRecordProblem::HedrTooShort,
                     24, 8, false},
        BrokenHeader{"NoHedr", Record("TES4", plugin_builder::Subrecord("CNAM", Text("x"))), HeaderRecordProblem::NoHedr, 20, 0, false},
        BrokenHeader{"MasterPastTheRecord",
                     WithDataSize(plugin_builder::HeaderRecord(plugin_builder::Subrecord("MAST", Text("M.esm"))), 18 + 6 + 2),
                     HeaderRecordProblem::SubrecordOverruns, 38, 6, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameDetection, TellsTheGameFromTheFirstBytes) {
    const std::string dir = std::string(TORVEX_TESTDATA_DIR);
    EXPECT_EQ(DetectGame(ReadFileBytes(dir + "/oblivion/Blank.esp")), FileGame::Oblivion);
    EXPECT_EQ(DetectGame(ReadFileBytes(dir + "/foreign/Skyrim-Blank.esm")), FileGame::LaterGame);
    EXPECT_EQ(DetectGame(ReadFileBytes(dir + "/foreign/Fallout4-Blank.esp")), FileGame::LaterGame);
    EXPECT_EQ(DetectGame(ReadFileBytes(dir + "/foreign/Morrowind-Blank.esm")), FileGame::Morrowind);
    // The right signature alone is not enough: four bytes hold no complete record header.
    EXPECT_EQ(DetectGame(Chars("TES4")), FileGame::NotPlugin);
    EXPECT_EQ(DetectGame(Bytes{}), FileGame::NotPlugin);
}

TEST(FormId, SplitsAndResolvesThroughTheMasters) {
    EXPECT_EQ(ModIndex(0x01ABCDEF), 0x01u);
    EXPECT_EQ(ObjectId(0x01ABCDEF), 0xABCDEFu);
    // The top byte of the second argument is dropped, so it cannot spill into the mod index.
    EXPECT_EQ(MakeFormId(0x02, 0xFFABCDEF), 0x02ABCDEFu);  // the object ID keeps its 24 bits
    const std::string_view masters[] = {"Oblivion.esm", "Other.esm"};
    const auto first = ResolveFormId(0x00000123, masters, "Mine.esp");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->file, "Oblivion.esm");
    EXPECT_EQ(first->objectId, 0x123u);
    // Indices below the number of masters name a master and the index equal to that number names
    // the file itself. With two masters, 00 and 01 are masters, 02 is Mine.esp, and 03 resolves to
    // nothing.
    const auto own = ResolveFormId(0x02000456, masters, "Mine.esp");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->file, "Mine.esp");
    EXPECT_EQ(own->objectId, 0x456u);
    EXPECT_FALSE(ResolveFormId(0x03000001, masters, "Mine.esp"));
    // Without masters the file's own index is 00.
    EXPECT_EQ(ResolveFormId(0x00000001, {}, "Mine.esp")->file, "Mine.esp");
}

}  // namespace
