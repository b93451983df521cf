// Little-endian reads and writes, and the bounded reader over bytes.
#include "format/ByteReader.h"
#include "format/LittleEndian.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

TEST(MakeUInt32LE, AssemblesLeastSignificantFirst) {
    struct Case {
        std::uint8_t b0, b1, b2, b3;
        std::uint32_t value;
    };
    // Each byte weighs 256 times the one before it: {1, 2, 0, 0} is 1 + 2 * 256 = 513.
    const Case cases[] = {
        {0x00, 0x01, 0, 0, 256},         // a 16-bit subrecord size
        {1, 2, 0, 0, 513},
        {0, 0, 0, 1, 1u << 24},
        {0x78, 0x56, 0x34, 0x12, 0x12345678},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MakeUInt32LE(c.b0, c.b1, c.b2, c.b3), c.value);
        // The overload that takes a pointer must agree with the one that takes four separate
        // bytes.
        const std::uint8_t bytes[4] = {c.b0, c.b1, c.b2, c.b3};
        EXPECT_EQ(MakeUInt32LE(bytes), c.value);
    }
}

TEST(MakeUInt32LE, SizesReadAsSignedValues) {
    const std::uint8_t allOnes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(SignedSize(allOnes), -1);
    // Only the top bit is set, which is 0x80000000 and so the lowest signed 32-bit value.
    const std::uint8_t highBit[4] = {0, 0, 0, 0x80};
    EXPECT_LT(SignedSize(highBit), 0);
}

TEST(StoreLE, WritesWhatTheReadsAssembleLeastSignificantFirst) {
    std::array<std::uint8_t, 6> bytes{};
    StoreUInt32LE(bytes.data(), 0x12345678);
    // The second store begins right behind the four bytes of the first, at an offset that is not a
    // multiple of four.
    StoreUInt16LE(bytes.data() + 4, 0xBEEF);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0x78, 0x56, 0x34, 0x12, 0xEF, 0xBE}));
    EXPECT_EQ(MakeUInt32LE(bytes.data()), 0x12345678u);
    EXPECT_EQ(MakeUInt16LE(bytes.data() + 4), 0xBEEF);
    const std::uint8_t one[4] = {0x00, 0x00, 0x80, 0x3F};  // 1.0f
    EXPECT_EQ(MakeFloatLE(one), 1.0f);
}

TEST(ByteReader, ReadsInOrderAndAFailedReadTakesNothing) {
    const std::vector<std::uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    ByteReader reader(bytes);
    std::uint32_t word = 0;
    std::uint16_t half = 0;
    ASSERT_TRUE(reader.ReadU32(word));
    EXPECT_EQ(word, 0x04030201u);
    // The failed read must leave both the output variable and the offset as they were, so the two
    // bytes read next are 05 and 06.
    EXPECT_FALSE(reader.ReadU32(word));  // three bytes left
    EXPECT_EQ(word, 0x04030201u);
    EXPECT_EQ(reader.Offset(), 4u);
    ASSERT_TRUE(reader.ReadU16(half));
    EXPECT_EQ(half, 0x0605);
    // Six of the seven bytes are used. One is left, too few for this read or for the skip of two,
    // yet still there for a skip of one.
    EXPECT_FALSE(reader.ReadU16(half));
    EXPECT_FALSE(reader.Skip(2));
    EXPECT_EQ(reader.BytesRemaining(), 1u);
    EXPECT_TRUE(reader.Skip(1));
    EXPECT_TRUE(reader.Empty());
}

TEST(ByteReader, ASubReaderEndsWhereItsPartEnds) {
    const std::vector<std::uint8_t> bytes = {'A', 'B', 'C', 'D', 'E', 'F'};
    ByteReader reader(bytes);
    // An empty reader as a placeholder, which ReadSubReader replaces when it succeeds.
    ByteReader part(ByteSpan{});
    ASSERT_TRUE(reader.Skip(1));
    EXPECT_FALSE(reader.ReadSubReader(6, part));  // a size beyond the bytes is refused whole
    EXPECT_EQ(reader.Offset(), 1u);
    // The outer reader moves past the whole part at once, from 1 to 5, however much of the part is
    // read later.
    ASSERT_TRUE(reader.ReadSubReader(4, part));
    EXPECT_EQ(reader.Offset(), 5u);
    std::string_view text;
    EXPECT_FALSE(part.ReadText(5, text));
    ASSERT_TRUE(part.ReadText(4, text));
    EXPECT_EQ(text, "BCDE");
    EXPECT_TRUE(part.Empty());
    std::uint32_t word = 0;
    EXPECT_FALSE(part.ReadU32(word));  // the 'F' after the part is not the part's
}

TEST(ByteSpan, FitsRefusesRangesThatOverflow) {
    const std::vector<std::uint8_t> bytes(8);
    EXPECT_TRUE(Fits(bytes, 0, 8));
    // An empty range may sit exactly at the end, but not beyond it, as the next case shows.
    EXPECT_TRUE(Fits(bytes, 8, 0));
    EXPECT_FALSE(Fits(bytes, 9, 0));
    EXPECT_FALSE(Fits(bytes, 4, 5));
    // In 64 bits 4 + (2^64 - 1) wraps to 3, which would pass a plain comparison with 8; in the
    // next case the sum wraps to 0.
    EXPECT_FALSE(Fits(bytes, 4, ~std::uint64_t{0}));  // offset + count wraps around
    EXPECT_FALSE(Fits(bytes, ~std::uint64_t{0}, 1));
}

TEST(ByteSpan, NulTerminatedTextEndsAtTheFirstNul) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the embedded NUL; a plain literal turned into a string
    // would already end at "Name".
    EXPECT_EQ(NulTerminatedText("Name\0rest"s), "Name");
    EXPECT_EQ(NulTerminatedText("NoNul"), "NoNul");
    EXPECT_EQ(NulTerminatedText("\0"s), "");
}
