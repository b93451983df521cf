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
    };
    for (const auto& c : cases) EXPECT_EQ(HexText(c.value, c.digits), c.text) << c.text;
}

}  // namespace
