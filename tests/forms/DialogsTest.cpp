// Open and save dialogs: the filter in the library's "description|pattern|..." form, and Execute
// asking the platform.
#include "forms/Dialogs.h"
#include "forms/ScriptedPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FilterCase {
    const char* name;
    const char* filter;
    std::vector<std::pair<std::string, std::string>> entries;
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

class FilterParsing : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterParsing, SplitsIntoDescriptionAndPattern) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const TFilterEntry& entry : ParseFilter(GetParam().filter)) got.emplace_back(entry.Description, entry.Pattern);
    EXPECT_EQ(got, GetParam().entries);
}

const FilterCase kFilterCases[] = {
    {"TwoEntries",
     "Oblivion Plugins|*.esp|Oblivion Master Files|*.esm",
     {{"Oblivion Plugins", "*.esp"}, {"Oblivion Master Files", "*.esm"}}},
    {"OneEntry", "Plugins|*.esp", {{"Plugins", "*.esp"}}},
    {"SeveralPatternsInOneEntry", "Plugins and masters|*.esp;*.esm", {{"Plugins and masters", "*.esp;*.esm"}}},
    {"BarePattern", "*.esp", {{"", "*.esp"}}},
    {"Empty", "", {}},
    {"TrailingBarIgnored", "Plugins|*.esp|", {{"Plugins", "*.esp"}}},
    {"DescriptionWithoutPatternIgnored", "Plugins|*.esp|Masters", {{"Plugins", "*.esp"}}},
    {"BlanksKept", " All | * ", {{" All ", " * "}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FilterParsing, testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dialog, ExecuteWithoutApplicationChoosesNothing) {
    ASSERT_EQ(Application, nullptr);
    TOpenDialog dialog(nullptr);
    dialog.Files = {"stale"};
    EXPECT_FALSE(dialog.Execute());
}

TEST(Dialog, ExecuteAsksPlatformWithSettingsAndReturnsChosenPath) {
    ScriptedPlatform platform;
    TApplication app(platform);
    TSaveDialog save(&app);
    save.Filter = "Plugins|*.esp";
    save.FilterIndex = 2;
    save.DefaultExt = ".esp";
    save.InitialDir = "C:\\";
    save.Title = "Save";
    platform.Answer("/tmp/out.esp");
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.Files, (std::vector<std::string>{"/tmp/out.esp"}));

    ASSERT_EQ(platform.Asked().size(), 1u);
    const auto& asked = platform.Asked()[0];
    EXPECT_TRUE(asked.Save);
    EXPECT_EQ(asked.Filter, "Plugins|*.esp");
    EXPECT_EQ(asked.FilterIndex, 2);
    EXPECT_EQ(asked.DefaultExt, ".esp");
    EXPECT_EQ(asked.InitialDir, "C:\\");
    EXPECT_EQ(asked.Title, "Save");
}

TEST(Dialog, CancelledOrUnscriptedDialogLeavesNoFiles) {
    ScriptedPlatform platform;
    TApplication app(platform);
    TOpenDialog open(&app);
    platform.Answer("/tmp/a.esp");
    platform.Answer(std::nullopt);
    ASSERT_TRUE(open.Execute());
    EXPECT_FALSE(open.Execute());  // cancelled
    EXPECT_TRUE(open.Files.empty());
    EXPECT_FALSE(open.Execute());  // the script has run out
    EXPECT_TRUE(open.Files.empty());
    ASSERT_EQ(platform.Asked().size(), 3u);
    EXPECT_FALSE(platform.Asked()[0].Save);
}

}  // namespace
