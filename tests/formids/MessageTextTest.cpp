// FormIDs and object IDs as messages and the merge map spell them.
#include "formids/MessageText.h"

#include <gtest/gtest.h>

namespace {

TEST(HexText, PadsToTheDigitsAskedForAndNoFurther) {
    const struct {
        std::uint32_t value;
        int digits;
        const char* text;
    } cases[] = {
        {0x0001ABCD, 8, "0001ABCD"}, {0, 8, "00000000"},   {0xFFFFFFFF, 8, "FFFFFFFF"}, {0xFEDCBA98, 8, "FEDCBA98"},
        {0x00000ABC, 6, "000ABC"},   {0x01234567, 6, "1234567"}, {0, 1, "0"},           {0x10, 1, "10"},
        {0x00000ABC, 0, "ABC"},      {0, 0, "0"},               {0x00000ABC, 12, "00000ABC"}, {0x80000000, 2, "80000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexText(c.value, c.digits), c.text) << c.text;
        std::string line = "x -> ";
        AppendHexText(line, c.value, c.digits);
        EXPECT_EQ(line, std::string("x -> ") + c.text);
        char written[HexTextLength];
        EXPECT_EQ(std::string(written, WriteHexText(written, c.value, c.digits)), c.text);
    }
}

}  // namespace
