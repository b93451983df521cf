#include "format/Tag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A tag is the word its four bytes make in the file, least significant first.
static_assert(Tag("GRUP").Value() == 0x50555247u);
static_assert(Tag("GRUP") == Tag(0x50555247u));
static_assert(Tag("GRUP") != Tag("GRUp"));

TEST(Tag, ReadsWritesAndShowsTheFileBytes) {
    const std::array<std::uint8_t, 6> bytes = {'x', 'N', 'P', 'C', '_', 'y'};
    const Tag read = Tag::Of(bytes.data() + 1);
    EXPECT_EQ(read, Tag("NPC_"));
    EXPECT_EQ(read.Text(), "NPC_");
    EXPECT_EQ(Tag(0x00000041u).Text(), std::string("A\0\0\0", 4));  // NUL bytes are kept
    std::array<std::uint8_t, 4> written{};
    Tag("WRLD").StoreTo(written.data());
    EXPECT_EQ(Tag::Of(written.data()), Tag("WRLD"));
    EXPECT_EQ(std::string(written.begin(), written.end()), "WRLD");
}

TEST(Tag, OrdersAsItsTextByteByByte) {
    // The first byte weighs most, and bytes from 0x80 on come after every letter.
    const std::vector<std::string> texts = {std::string("\0ZZZ", 4),
                                            "ABCZ",
                                            "ACBA",
                                            "B\x01\x01\x01",
                                            "Z\xFF\xFF\xFF",
                                            "\x80"
                                            "AAA",
                                            "\xC1"
                                            "CTI"};
    std::vector<Tag> tags;
    for (const std::string& text : texts) tags.push_back(Tag::Of(text.data()));
    std::vector<Tag> sorted = tags;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, tags);
    EXPECT_LT(Tag("DIAL"), Tag("WRLD"));
    EXPECT_LT(Tag("NPC_"), Tag("NPCa"));  // '_' is 0x5F, before 'a'
}

TEST(TagAt, IsTrueOnlyWhereAllFourBytesAreThereAndEqual) {
    const std::array<std::uint8_t, 7> bytes = {'G', 'R', 'U', 'P', 'T', 'E', 'S'};
    EXPECT_TRUE(TagAt(bytes, 0, Tag("GRUP")));
    EXPECT_FALSE(TagAt(bytes, 1, Tag("GRUP")));
    EXPECT_FALSE(TagAt(bytes, 4, Tag("TES4")));  // three bytes left
    EXPECT_FALSE(TagAt(bytes, 100, Tag("TES4")));
}
