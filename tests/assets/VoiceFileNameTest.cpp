// Voice file names read from their end, and renamed for another FormID.
#include "assets/VoiceFileName.h"

#include <gtest/gtest.h>

namespace {

// A rejected row gives just its name and false. The defaults fill the other fields, which the test
// does not read because it returns once parsing has failed.
struct NameCase {
    const char* name;
    bool isVoiceFile;
    const char* prefix = "";
    std::uint32_t formId = 0;
    const char* tail = "";
};
// gtest finds this by argument-dependent lookup and shows a failing row by its name instead of as
// the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

const NameCase kNames[] = {
    {"MS01_GREETING_0000C7EA_1.mp3", true, "MS01_GREETING", 0x0000C7EA, "_1.mp3"},
    {"ms01_greeting_0000c7ea_12.LIP", true, "ms01_greeting", 0x0000C7EA, "_12.LIP"},
    {"A_B_C_D_00000801_3.mp3", true, "A_B_C_D", 0x00000801, "_3.mp3"},  // editor IDs may hold '_'
    {"x_00FFFFFF_0.lip", true, "x", 0x00FFFFFF, "_0.lip"},
    {"_00000801_1.mp3", false},          // no prefix
    {"q_t_0000801_1.mp3", false},        // 7 digits
    {"q_t_000008011_1.mp3", false},      // 9 digits
    {"q_t_0000080G_1.mp3", false},       // not hexadecimal
    {"q_t_00000801_.mp3", false},        // no response number
    {"q_t_00000801_1a.mp3", false},      // not a number
    {"q_t_00000801_1.wav", false},       // not a voice or lip file
    {"q_t_00000801-1.mp3", false},
    {"q_t00000801_1.mp3", false},
    {".mp3", false},
    {"", false},
};

class VoiceFileNames : public testing::TestWithParam<NameCase> {};

// Splits a name, then joins it again under its own FormID. The expected text is built from the
// row's fields and not taken from its name, because the digits come back in upper case: 0000c7ea
// in the second row returns as 0000C7EA, while ms01_greeting and _12.LIP keep their case.
TEST_P(VoiceFileNames, AreReadFromTheirEnd) {
    const NameCase& c = GetParam();
    const std::optional<VoiceFileName> name = ParseVoiceFileName(c.name);
    ASSERT_EQ(name.has_value(), c.isVoiceFile);
    if (!name) return;
    EXPECT_EQ(name->prefix, c.prefix);
    EXPECT_EQ(name->formId, c.formId);
    EXPECT_EQ(name->tail, c.tail);
    EXPECT_EQ(RenamedVoiceFile(*name, name->formId), std::string(c.prefix) + "_" + [&] {
        // Eight digits and the closing null; %08X pads 0x801 to 00000801.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08X", c.formId);
        return std::string(digits);
    }() + c.tail);
}

INSTANTIATE_TEST_SUITE_P(Names, VoiceFileNames, testing::ValuesIn(kNames));

TEST(VoiceFileName, ARenamedFileKeepsItsQuestTopicAndResponse) {
    const std::optional<VoiceFileName> name = ParseVoiceFileName("MyQuest_HELLO_00000802_2.lip");
    ASSERT_TRUE(name);
    EXPECT_EQ(RenamedVoiceFile(*name, 0x00000A1B), "MyQuest_HELLO_00000A1B_2.lip");
}

}  // namespace
