#include "plugin/GroupTypeTable.h"
#include "plugin/PluginFormat.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(MakeUInt32LE, AssemblesLeastSignificantFirst) {
    struct Case {
        std::uint8_t b0, b1, b2, b3;
        std::uint32_t value;
    };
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
        const std::uint8_t bytes[4] = {c.b0, c.b1, c.b2, c.b3};
        EXPECT_EQ(MakeUInt32LE(bytes), c.value);
    }
}

TEST(MakeUInt32LE, SizesReadAsSignedValues) {
    const std::uint8_t allOnes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(SignedSize(allOnes), -1);
    const std::uint8_t highBit[4] = {0, 0, 0, 0x80};
    EXPECT_LT(SignedSize(highBit), 0);
}

TEST(GroupTypeTable, HoldsEachOfTheSixtySixLabelsUnderItsFirstLetter) {
    std::set<std::string> labels;
    std::size_t listed = 0;
    for (std::size_t row = 0; row < GroupTypeTable.size(); ++row) {
        for (const std::string_view label : GroupTypeTable[row]) {
            ASSERT_EQ(label.size(), 4u);
            EXPECT_EQ(label[0], static_cast<char>('A' + row)) << label;
            labels.insert(std::string(label));
            ++listed;
        }
    }
    EXPECT_EQ(listed, 66u);
    EXPECT_EQ(labels.size(), 66u);  // no label twice
    EXPECT_TRUE(GroupTypeTable['J' - 'A'].empty() && GroupTypeTable['O' - 'A'].empty() &&
                GroupTypeTable['U' - 'A'].empty() && GroupTypeTable['V' - 'A'].empty());
}

TEST(GroupTypeTable, FindsListedLabelsOnlyByAllFourBytes) {
    struct Case {
        const char label[4];
        const char* found;  // nullptr: passed over
    };
    const Case cases[] = {
        {{'A', 'C', 'T', 'I'}, "ACTI"},
        {{'S', 'N', 'D', 'G'}, "SNDG"},
        {{'P', 'G', 'P', 'D'}, "PGPD"},
        {{'W', 'R', 'L', 'D'}, "WRLD"},
        {{'N', 'P', 'C', '_'}, "NPC_"},
        {{'W', 'A', 'T', 'R'}, "WATR"},
        {{'a', 'c', 't', 'i'}, nullptr},             // lower case
        {{'A', 'C', 'T', '\0'}, nullptr},            // three letters and a NUL
        {{'A', 'C', 'T', 'X'}, nullptr},             // first three letters only
        {{'P', 'G', 'R', 'D'}, nullptr},             // the game's path grid type, not listed
        {{'J', 'A', 'C', 'K'}, nullptr},             // a letter without labels
        {{'X', 'X', 'X', 'X'}, nullptr},             // after 'W'
        {{'1', '2', '3', '4'}, nullptr},             // a digit
        {{'\xC1', 'C', 'T', 'I'}, nullptr},          // a byte of 0x80 or more
        {{'\0', '\0', '\0', '\0'}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label, 4));
        const std::string_view found = FindGroupType(c.label);
        if (c.found == nullptr) {
            EXPECT_TRUE(found.empty()) << found;
        } else {
            EXPECT_EQ(found, c.found);
        }
    }
}
