// The one rule for text on its way to a terminal.
#include "platform/TerminalText.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    std::string utf8;
    std::string shown;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"PlainTextAsItStands", "Caf\u00E9 \u20AC ~ \\x41", "Caf\u00E9 \u20AC ~ \\x41"},
    {"EscapeSequence", "\x1B]0;owned\x07\x1B[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
    {"NewlineThatWouldForgeALine", "A\nstatus: Merge Complete\r", "A\\x0Astatus: Merge Complete\\x0D"},
    {"NulAndDelete", std::string("a\0b\x7F", 4), "a\\x00b\\x7F"},
    {"C1Controls", "\u0080\u0081\u009B\u009D\u009F", "\\x80\\x81\\x9B\\x9D\\x9F"},
    {"NeighboursOfC1Kept", "\u007E\u00A0\u00C2\u0100", "\u007E\u00A0\u00C2\u0100"},
    {"LoneC2AtTheEnd", "a\xC2", "a\xC2"},
    {"Empty", "", ""},
};

class EscapeControlCharacters : public testing::TestWithParam<Case> {};

TEST_P(EscapeControlCharacters, ShowsControlsAsHexAndKeepsTheRest) {
    EXPECT_EQ(::EscapeControlCharacters(GetParam().utf8), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, EscapeControlCharacters, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Program text is decoded first: bytes that are not UTF-8 are Windows-1252, whose undefined 0x9D
// becomes the control U+009D.
TEST(ShownProgramText, DecodesThenEscapes) {
    EXPECT_EQ(ShownProgramText("B\xC3\xBC"
                               "cher\n.esp"),
              "B\u00FC"
              "cher\\x0A.esp");
    EXPECT_EQ(ShownProgramText("Caf\xE9\x9D"), "Caf\u00E9\\x9D");
}

}  // namespace
