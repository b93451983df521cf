// Text of a plugin's bytes and back: every byte survives the round trip through UTF-8, and text
// the code page cannot hold is refused rather than changed.
#include "platform/Windows1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Windows1252, EveryByteComesBackFromItsText) {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
    const std::string text = Windows1252ToUtf8(bytes);
    ASSERT_TRUE(IsValidUtf8(text));
    EXPECT_EQ(Utf8ToWindows1252(text), bytes);
}

struct TextCase {
    const char* name;
    std::string text;
    std::optional<std::string> bytes;
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class Utf8ToWindows1252Cases : public ::testing::TestWithParam<TextCase> {};

TEST_P(Utf8ToWindows1252Cases, GiveTheCodePagesBytesOrNothing) {
    EXPECT_EQ(Utf8ToWindows1252(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToWindows1252Cases,
                         ::testing::Values(TextCase{"Ascii", "Oblivion.esm", std::string("Oblivion.esm")},
                                           TextCase{"Latin1", "Caf\xC3\xA9.esp", std::string("Caf\xE9.esp")},
                                           TextCase{"EuroSign", "\xE2\x82\xAC", std::string("\x80")},
                                           TextCase{"OutsideTheCodePage", "\xC4\x80.esp", std::nullopt},
                                           TextCase{"ControlWithoutAByte", "\xC2\x80", std::nullopt},
                                           TextCase{"NotUtf8", "\xE9.esp", std::nullopt},
                                           TextCase{"CutSequence", "ab\xE2\x82", std::nullopt}),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

}  // namespace
