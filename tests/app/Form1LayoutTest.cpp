// The main window and the About box built as their tables give: one row per control.
#include "LayoutTable.h"

#include "app/About.h"
#include "support/FormHarness.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const std::vector<ControlRow> kForm1Rows = {
    {"Label1", "label", "Form1", 0, {496, 8, 201, 13}, "Zendrakos's - Oblivion Halvorine v. 0.1"},
    {"Label8", "label", "Form1", 1, {8, 32, 57, 13}, "File Browser"},
    {.name = "Label9", .kind = "label", .parent = "Form1", .position = 2, .bounds = {528, 24, 165, 24},
     .caption = nullptr, .fontHeight = 19},
    {.name = "BopenFileA", .kind = "button", .parent = "Form1", .position = 3, .bounds = {8, 8, 97, 17},
     .caption = "Open File", .tabOrder = 0},
    {.name = "TreeView1", .kind = "tree view", .parent = "Form1", .position = 4, .bounds = {8, 48, 241, 521},
     .caption = "", .tabOrder = 1},
    {.name = "Panel1", .kind = "panel", .parent = "Form1", .position = 5, .bounds = {256, 48, 441, 521},
     .caption = "Panel1", .tabOrder = 2},
    {"StatusBar1", "status bar", "Form1", 6, {0, 574, 705, 21}, ""},

    {"Label2", "label", "Panel1", 0, {16, 256, 44, 13}, "HexCode"},
    {"Label3", "label", "Panel1", 1, {16, 24, 44, 13}, "Editor ID:"},
    {"Label4", "label", "Panel1", 2, {16, 48, 31, 13}, "Name:"},
    {"Label5", "label", "Panel1", 3, {16, 504, 23, 13}, "Size:"},
    {"Label6", "label", "Panel1", 4, {128, 504, 31, 13}, "Offset:"},
    {"HEX", "memo", "Panel1", 5, {16, 272, 409, 217}, "", {"Memo1"}, 0},
    {"NAME_TXT", "edit", "Panel1", 6, {64, 48, 121, 21}, "", {}, 1},
    {"SIZE_TXT", "edit", "Panel1", 7, {48, 504, 65, 21}, "", {}, 2, false},
    {"OFFSET_TXT", "edit", "Panel1", 8, {168, 504, 65, 21}, "", {}, 3, false},
    {"EDITORID_TXT", "edit", "Panel1", 9, {64, 24, 121, 21}, "", {}, 4},
    {"MergePanel", "panel", "Panel1", 10, {0, 0, 441, 521}, "", {}, 5},

    {"label", "label", "MergePanel", 0, {16, 464, 166, 13}, "Just, drag'n'drop... It's so simple... :)"},
    {.name = "Label7", .kind = "label", .parent = "MergePanel", .position = 1, .bounds = {16, 16, 170, 29},
     .caption = "File Merging...", .fontHeight = 24, .bold = true},
    {"RadioGroup1", "radio group", "MergePanel", 2, {16, 48, 145, 65}, "FileTyp", {}, 0},
    {"FT_MasterButton", "radio button", "MergePanel", 3, {32, 64, 89, 17}, "Master (*.esm)", {}, 1},
    {"FT_PluginButton", "radio button", "MergePanel", 4, {32, 88, 113, 17}, "Plugin (*.esp)", {}, 2},
    {"TreeView2", "tree view", "MergePanel", 5, {16, 120, 409, 337}, "", {}, 3},
    {"GroupBox1", "group box", "MergePanel", 6, {168, 48, 257, 65}, "Help", {}, 4},
    {"Button1", "button", "MergePanel", 7, {352, 480, 65, 25}, "Merge", {}, 5},
    {"GameReadyBox", "check box", "MergePanel", 8, {16, 484, 321, 17}, "Game-ready (keep masters, fix FormIDs)", {}, 6},
    {"KeepMapButton", "button", "MergePanel", 9, {32, 502, 209, 17}, "Keep the FormIDs of an earlier merge...", {}, 7,
     false},
    {"KeptMapLabel", "label", "MergePanel", 10, {248, 506, 177, 13}, "", {}, -1, false},

    {"RichEdit1", "rich edit", "GroupBox1", 0, {8, 16, 241, 41}, "",
     {"In this version it's just possible to merge groups ", "into a new file. Be sure you use different ID- ",
      "Names for your objects!!"},
     -1, false},
};
// clang-format on

// clang-format off
const std::vector<ControlRow> kAboutRows = {
    {.name = "Label4", .kind = "label", .parent = "Form4", .position = 0, .bounds = {8, 8, 121, 37},
     .caption = "About...", .fontHeight = 32, .bold = true},
    {"Label1", "label", "Form4", 1, {64, 56, 289, 13}, nullptr},
    {"Label2", "label", "Form4", 2, {88, 80, 227, 13}, nullptr},
    {.name = "Label5", .kind = "label", .parent = "Form4", .position = 3, .bounds = {88, 112, 226, 29},
     .caption = nullptr, .fontHeight = 24, .bold = true},
    {"Label3", "label", "Form4", 4, {120, 160, 154, 13}, nullptr},
};
// clang-format on

class Form1Control : public testing::TestWithParam<ControlRow> {};

// Runs once for each row of kForm1Rows. The form is built anew each time, so a row is checked
// against the form as it starts, and one failing row does not keep the others from running.
TEST_P(Form1Control, IsAsTheLayoutGivesIt) {
    FormHarness harness;
    ExpectControlAsInRow(*harness.form, GetParam());
}

// The control's name becomes the end of the test's name, as in
// Table/Form1Control.IsAsTheLayoutGivesIt/HEX, so a failure tells which control is off. The names
// must therefore differ within the table and hold only letters, digits and underscores, or
// GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Table, Form1Control, testing::ValuesIn(kForm1Rows),
                         [](const auto& info) { return std::string(info.param.name); });

// The other direction: the row tests go from the table to the form and would not notice a control
// without a row. This one passes the whole table at once, so a control added to the form needs a
// row here as well.
TEST(Form1Layout, HasOnlyTheTablesControls) {
    FormHarness harness;
    ExpectOnlyTableControls(*harness.form, kForm1Rows);
}

// A type of its own although it is empty: GoogleTest ties rows to tests by the fixture, so sharing
// Form1Control would run the About rows against the main window.
class AboutControl : public testing::TestWithParam<ControlRow> {};

// Builds the About box alone, with no main window and no FormHarness. The platform is declared
// before the application that is given it, and so is destroyed after it.
TEST_P(AboutControl, IsAsTheLayoutGivesIt) {
    ScriptedPlatform platform;
    TApplication app(platform);
    // CreateForm sets this pointer through a reference; it is null until then and must not be used
    // before.
    TForm4* about = nullptr;
    app.CreateForm(about);
    ExpectControlAsInRow(*about, GetParam());
}

// Label1 to Label5 occur in both tables, but the fixture is part of the test's full name, so the
// names do not clash.
INSTANTIATE_TEST_SUITE_P(Table, AboutControl, testing::ValuesIn(kAboutRows),
                         [](const auto& info) { return std::string(info.param.name); });

// As for the main window, the whole table is compared at once, here with the five rows of the
// About box. It takes no parameter, so the form is built a single time.
TEST(AboutLayout, HasOnlyTheTablesControls) {
    ScriptedPlatform platform;
    TApplication app(platform);
    TForm4* about = nullptr;
    app.CreateForm(about);
    ExpectOnlyTableControls(*about, kAboutRows);
}

}  // namespace
