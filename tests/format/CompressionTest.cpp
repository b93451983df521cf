// Compressed record data: deflate and inflate, sizes that do not match, broken streams, and the
// partial inflation the editor ID needs.
#include "format/Compression.h"
#include "format/EditorId.h"
#include "support/PluginBuilder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {
using namespace plugin_builder;

std::vector<std::uint8_t> Sample(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 5));
    return data;
}

// The stored form made by zlib itself: size word, then compress2's stream.
std::vector<std::uint8_t> StoredByZlib(const std::vector<std::uint8_t>& data, std::uint32_t declaredSize) {
    uLongf packed = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> stored = U32(declaredSize);
    stored.resize(4 + packed);
    compress2(stored.data() + 4, &packed, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
    stored.resize(4 + packed);
    return stored;
}

TEST(Compression, DeflatedDataIsTheSizeAndAZlibStreamOfIt) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{100000}}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> data = Sample(size);
        const std::vector<std::uint8_t> stored = DeflateRecordData(data);
        ASSERT_GE(stored.size(), 4u);
        EXPECT_EQ(stored[0] | stored[1] << 8 | stored[2] << 16 | stored[3] << 24, static_cast<int>(size));
        std::vector<std::uint8_t> back(size + 1);
        uLongf backSize = static_cast<uLongf>(back.size());
        ASSERT_EQ(uncompress(back.data(), &backSize, stored.data() + 4, static_cast<uLong>(stored.size() - 4)), Z_OK);
        back.resize(backSize);
        EXPECT_EQ(back, data);
        EXPECT_EQ(InflateRecordData(stored), data);
    }
}

TEST(Compression, InflatesOnlyAStreamOfTheDeclaredSize) {
    const std::vector<std::uint8_t> data = Sample(5000);
    EXPECT_EQ(InflateRecordData(StoredByZlib(data, 5000)), data);
    EXPECT_EQ(InflateRecordData(StoredByZlib(data, 4999)), std::nullopt);  // more data than declared
    EXPECT_EQ(InflateRecordData(StoredByZlib(data, 5001)), std::nullopt);  // less
    EXPECT_EQ(InflateRecordData(StoredByZlib(data, 0xFFFFFFFF)), std::nullopt);  // beyond any expansion
}

// No record holds more than MostInflatedRecordBytes: one that declares more is refused before
// anything is inflated or allocated; up to it, a record inflates.
TEST(Compression, RefusesADeclaredSizePastTheMostAnyRecordHolds) {
    const std::vector<std::uint8_t> most(MostInflatedRecordBytes, 0);
    EXPECT_EQ(InflateRecordData(StoredByZlib(most, MostInflatedRecordBytes)), most);
    EXPECT_EQ(OversizedDeclaration(StoredByZlib(most, MostInflatedRecordBytes)), std::nullopt);

    const std::vector<std::uint8_t> more(std::size_t{MostInflatedRecordBytes} + 1, 0);
    const std::vector<std::uint8_t> stored = StoredByZlib(more, MostInflatedRecordBytes + 1);
    EXPECT_EQ(OversizedDeclaration(stored), MostInflatedRecordBytes + 1);
    EXPECT_EQ(InflateRecordData(stored), std::nullopt);
    // 4 GB declared, and room after it for what deflate could expand to that size.
    std::vector<std::uint8_t> lying = U32(0xFFFFFFF0);
    lying.resize(4 + (std::size_t{4} << 20));
    EXPECT_EQ(OversizedDeclaration(lying), 0xFFFFFFF0u);
    EXPECT_EQ(InflateRecordData(lying), std::nullopt);
    EXPECT_EQ(OversizedDeclarationText(0xFFFFFFF0u), "declares 4294967280 bytes, more than any record holds");
}

// A stream that gives more than its size word declares is cut off where it passes it.
TEST(Compression, StopsAStreamThatGivesMoreThanItDeclares) {
    const std::vector<std::uint8_t> zeros(std::size_t{64} << 20, 0);  // 64 MB from about 64 KB
    EXPECT_EQ(InflateRecordData(StoredByZlib(zeros, 1000)), std::nullopt);
}

TEST(Compression, RefusesBrokenStoredData) {
    const std::vector<std::uint8_t> good = StoredByZlib(Sample(5000), 5000);
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 10);
    std::vector<std::uint8_t> damaged = good;
    damaged[4] ^= 0xFF;  // the zlib header
    EXPECT_EQ(InflateRecordData(cut), std::nullopt);
    EXPECT_EQ(InflateRecordData(damaged), std::nullopt);
    EXPECT_EQ(InflateRecordData(std::vector<std::uint8_t>{1, 0}), std::nullopt);
    EXPECT_EQ(InflateRecordData(std::vector<std::uint8_t>{}), std::nullopt);
}

TEST(Compression, InflatesAPrefixAsFarAsTheStreamGoes) {
    const std::vector<std::uint8_t> data = Sample(5000);
    const std::vector<std::uint8_t> stored = StoredByZlib(data, 1);  // the size word is not consulted
    EXPECT_EQ(InflatePrefix(stored, 6), std::vector<std::uint8_t>(data.begin(), data.begin() + 6));
    EXPECT_EQ(InflatePrefix(stored, 9000), data);
    const std::vector<std::uint8_t> cut(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(stored.size() / 2));
    const std::vector<std::uint8_t> part = InflatePrefix(cut, 9000);
    EXPECT_LT(part.size(), data.size());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin()));
}

struct EditorIdCase {
    const char* name;
    Bytes data;
    std::string editorId;
    // A compressed record's editor ID is what the stream gives up to its end, cut or not.
    const char* compressedEditorId = nullptr;
};

class EditorIdTest : public ::testing::TestWithParam<EditorIdCase> {};

TEST_P(EditorIdTest, IsTheFirstSubrecordsTextStoredPlainOrCompressed) {
    const EditorIdCase& c = GetParam();
    EXPECT_EQ(EditorIdOfData(c.data), c.editorId);
    const std::vector<std::uint8_t> stored = DeflateRecordData(c.data);
    EXPECT_EQ(EditorIdOfCompressedData(stored), c.compressedEditorId ? c.compressedEditorId : c.editorId);
}

INSTANTIATE_TEST_SUITE_P(
    Records, EditorIdTest,
    ::testing::Values(EditorIdCase{"First", Edid("Guard") + plugin_builder::Subrecord("FULL", Text("G")), "Guard"},
                      EditorIdCase{"UpToTheNul",
                                   plugin_builder::Subrecord("EDID", Chars("Ab") + Bytes{0} + Chars("cd")), "Ab"},
                      EditorIdCase{"WithoutNul", plugin_builder::Subrecord("EDID", Chars("Abc")), "Abc"},
                      EditorIdCase{"NotFirst", plugin_builder::Subrecord("FULL", Text("G")) + Edid("Guard"), ""},
                      EditorIdCase{"Cut", Truncated(Edid("Guard"), 9), "", "Gua"},
                      EditorIdCase{"HeaderCut", Chars("EDID"), ""}, EditorIdCase{"Empty", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
