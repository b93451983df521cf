// The forms as they stand once created: window settings, the main window's initial state, its
// settings beyond geometry and its event wiring, and its private state all zero.
#include "app/About.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "support/FormHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Holds the forms to their settings as they stand right after creation. A table of rows drives one
// parameterised test: each row carries a creator, the test makes a scripted platform and an
// application, lets the creator build the form and compares its window settings with the row. The
// main window's tests share a fixture that builds a new harness for each test, so what one test
// changes never reaches the next.
struct FormCase {
    const char* name;
    // Takes the application as an argument because the table is built before any application
    // exists; the test makes one and passes it in.
    std::function<TForm*(TApplication&)> create;
    const char* caption;
    TFormBorderStyle border;
    TRect bounds;  // position, and the client size (outer size for a resizable form)
    // Equal to the size in bounds for the two dialogs. The resizable Form3 expects 0 and 0 here,
    // its size being held to Width and Height alone.
    int clientWidth, clientHeight;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in a failure instead of
// the struct's raw bytes.
void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

// CreateForm fills in a pointer of the concrete form type; returning it as TForm* gives every
// instantiation the one signature that FormCase::create stores. The application owns the form, so
// the caller does not delete it.
template <class T>
TForm* Create(TApplication& app) {
    T* form = nullptr;
    app.CreateForm(form);
    return form;
}

class FormSettings : public testing::TestWithParam<FormCase> {};

TEST_P(FormSettings, AreAsTheFormGivesThem) {
    const FormCase& c = GetParam();
    // Declared before the application that is given it, so that it is destroyed after it.
    ScriptedPlatform platform;
    TApplication app(platform);
    TForm* form = c.create(app);
    EXPECT_EQ(form->Name, c.name);
    EXPECT_EQ(form->Owner(), &app);
    EXPECT_EQ(form->Caption(), c.caption);
    EXPECT_EQ(form->BorderStyle, c.border);
    // Compared as vectors so that a failure prints all four numbers at once.
    EXPECT_EQ((std::vector<int>{form->Left(), form->Top(), form->Width(), form->Height()}),
              (std::vector<int>{c.bounds.Left, c.bounds.Top, c.bounds.Width, c.bounds.Height}));
    EXPECT_EQ(form->ClientWidth, c.clientWidth);
    EXPECT_EQ(form->ClientHeight, c.clientHeight);
    // From here on the expected values are the same for all three forms and so are not columns of
    // the table.
    EXPECT_EQ(form->Color, TColor::clBtnFace);
    EXPECT_EQ(form->Font.Name, "MS Sans Serif");
    EXPECT_EQ(form->Font.Height, 11);
    EXPECT_EQ(form->Font.Color, TColor::clWindowText);
    EXPECT_FALSE(form->Visible());
}

const FormCase kFormCases[] = {
    {"Form1",
     Create<TForm1>,
     "Zendrakos's - Oblivion File Torvex v 0.1",
     TFormBorderStyle::bsDialog,
     {240, 244, 705, 595},
     705,
     595},
    {"Form3", Create<TForm3>, "Form3", TFormBorderStyle::bsSizeable, {392, 206, 1142, 656}, 0, 0},
    {"Form4", Create<TForm4>, "About", TFormBorderStyle::bsDialog, {416, 272, 394, 190}, 394, 190},
};

// The name column is both the expected Name and the test's suffix, so it must be unique and made
// of characters GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Forms, FormSettings, testing::ValuesIn(kFormCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameterised tests are registered as Forms/FormSettings, so plain tests may use the suite
// name FormSettings beside them.
TEST(FormSettings, Form3HasNoControls) {
    ScriptedPlatform platform;
    TApplication app(platform);
    TForm* form = Create<TForm3>(app);
    EXPECT_EQ(form->ComponentCount(), 0);
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST(FormSettings, FrameResourceIsEmpty) {
    // On the stack and without an owner, so it lives exactly as long as this test.
    TFrame2 frame(nullptr);
    EXPECT_EQ((std::vector<int>{frame.Left(), frame.Top(), frame.Width(), frame.Height()}),
              (std::vector<int>{0, 0, 320, 240}));
    EXPECT_EQ(frame.TabOrder, 0);
    EXPECT_EQ(frame.ControlCount(), 0);
    EXPECT_EQ(Frame2, nullptr);  // making one does not set the instance pointer
}

class Form1State : public testing::Test {
protected:
    FormHarness harness;
    // Must stay below harness: members are initialised in order of declaration, and this one
    // dereferences the harness's form.
    TForm1& form = *harness.form;
};

TEST_F(Form1State, FreshWindowHasPluginTypeEmptyTreesAndStatusLine) {
    EXPECT_TRUE(form.FT_PluginButton->Checked());
    EXPECT_FALSE(form.FT_MasterButton->Checked());
    // Of the two radio buttons only the checked one is a tab stop, while the check box below is
    // one although it is unchecked.
    EXPECT_TRUE(form.FT_PluginButton->TabStop);
    EXPECT_FALSE(form.FT_MasterButton->TabStop);
    EXPECT_FALSE(form.GameReadyBox->Checked());
    EXPECT_TRUE(form.GameReadyBox->TabStop);
    EXPECT_EQ(form.TreeView1->Items()->Count(), 0);
    EXPECT_EQ(form.TreeView2->Items()->Count(), 0);
    EXPECT_EQ(form.TreeView1->Selected(), nullptr);
    EXPECT_EQ(form.TreeView2->Selected(), nullptr);
    EXPECT_EQ(form.StatusBar1->SimpleText(), "");
    EXPECT_FALSE(form.StatusBar1->SimplePanel);
}

// Each step only checks a button; clearing the other is left to the buttons themselves. The plugin
// button starts out checked, so the master button has to go first for both directions to be a real
// change.
TEST_F(Form1State, FileTypeButtonsExcludeEachOtherBothWays) {
    form.FT_MasterButton->SetChecked(true);
    EXPECT_TRUE(form.FT_MasterButton->Checked());
    EXPECT_FALSE(form.FT_PluginButton->Checked());
    form.FT_PluginButton->SetChecked(true);
    EXPECT_TRUE(form.FT_PluginButton->Checked());
    EXPECT_FALSE(form.FT_MasterButton->Checked());
}

TEST_F(Form1State, SizeAndOffsetBoxesTakeNoInput) {
    EXPECT_FALSE(form.SIZE_TXT->Enabled());
    EXPECT_FALSE(form.OFFSET_TXT->Enabled());
    EXPECT_TRUE(form.NAME_TXT->Enabled());
    EXPECT_TRUE(form.EDITORID_TXT->Enabled());
}

TEST_F(Form1State, TreesAreReadOnlyAndOnlyTheFileBrowserStartsDrags) {
    for (const TTreeView* tree : {form.TreeView1, form.TreeView2}) {
        EXPECT_TRUE(tree->ReadOnly) << tree->Name;
        EXPECT_EQ(tree->Indent, 19) << tree->Name;
    }
    // The first tree is where drags begin; the second is where they end, which is why only it has
    // the drag-over and drop handlers checked in the next test.
    EXPECT_EQ(form.TreeView1->DragMode, TDragMode::dmAutomatic);
    EXPECT_EQ(form.TreeView2->DragMode, TDragMode::dmManual);
}

// Looks only at whether a handler is set, not at which one it is, and calls none of them.
TEST_F(Form1State, EventsAreWiredOnlyWhereTheFormWiresThem) {
    EXPECT_TRUE(form.BopenFileA->OnClick);
    EXPECT_TRUE(form.Button1->OnClick);
    EXPECT_TRUE(form.GameReadyBox->OnClick);  // it enables the choice of an earlier merge's map
    EXPECT_TRUE(form.KeepMapButton->OnClick);
    EXPECT_TRUE(form.TreeView1->OnClick);
    EXPECT_FALSE(form.TreeView1->OnDragOver);
    EXPECT_FALSE(form.TreeView1->OnDragDrop);
    EXPECT_TRUE(form.TreeView1->OnKeyDown);  // the Insert key on a file node adds its groups
    EXPECT_EQ(form.TreeView1->PopupMenu, form.FileNodeMenu);
    EXPECT_FALSE(form.TreeView2->PopupMenu);
    EXPECT_TRUE(form.TreeView2->OnClick);
    EXPECT_TRUE(form.TreeView2->OnDragOver);
    EXPECT_TRUE(form.TreeView2->OnDragDrop);
    EXPECT_TRUE(form.TreeView2->OnKeyDown);
}

TEST_F(Form1State, RichEditIsBorderlessInMenuBarColour) {
    EXPECT_FALSE(form.RichEdit1->BorderVisible);
    EXPECT_EQ(form.RichEdit1->Color, TColor::clMenuBar);
}

TEST_F(Form1State, DialogsHaveTheirSettings) {
    const TOpenDialog& open = *form.OpenFileDia;
    EXPECT_EQ(open.Owner(), &form);
    EXPECT_EQ(open.Name, "OpenFileDia");
    EXPECT_EQ(open.Title, "Open File");
    EXPECT_EQ(open.Filter, "Oblivion Plugins|*.esp|Oblivion Master Files|*.esm");
    // The filter is pairs of label and pattern and the index counts from 1, so the dialog starts
    // on *.esp.
    EXPECT_EQ(open.FilterIndex, 1);
    EXPECT_EQ(open.DefaultExt, ".esm");
    EXPECT_EQ(open.InitialDir, "C:\\");
    EXPECT_FALSE(open.IsSave());
    EXPECT_TRUE(open.MultiSelect);  // several files are opened at once, each as if chosen alone

    const TSaveDialog& save = *form.SaveDialog1;
    EXPECT_EQ(save.Owner(), &form);
    EXPECT_EQ(save.Name, "SaveDialog1");
    EXPECT_TRUE(save.IsSave());
    // The joined text is empty only if each of the four is.
    EXPECT_EQ(save.Filter + save.Title + save.DefaultExt + save.InitialDir, "");
    EXPECT_EQ(save.FilterIndex, 1);

    const TOpenDialog& keepMap = *form.KeepMapDialog;
    EXPECT_EQ(keepMap.Owner(), &form);
    EXPECT_FALSE(keepMap.IsSave());
    EXPECT_FALSE(keepMap.MultiSelect);
    EXPECT_EQ(keepMap.Filter, "Merge maps (*.merge.json)|*.merge.json|All files (*.*)|*.*");
}

TEST_F(Form1State, PrivateStateStartsAtZero) {
    EXPECT_EQ(form.FileName, "");
    // Looks at every byte, since a comparison as text would stop at the first NUL and miss
    // anything behind it.
    EXPECT_TRUE(std::all_of(std::begin(form.TagBuf), std::end(form.TagBuf), [](char c) { return c == 0; }));
    for (TTreeNode* node : {form.FileNode, form.GroupNode, form.WorldNode, form.RecordNode, form.AddedNode}) {
        EXPECT_EQ(node, nullptr);
    }
    EXPECT_EQ(form.EditorIdBuf, "");
    EXPECT_EQ(form.CurObj, nullptr);
    EXPECT_EQ(form.ChildObj, nullptr);
    EXPECT_EQ(form.BytesLoaded, 0);
    EXPECT_EQ(form.GroupEnd, 0);
    EXPECT_EQ(form.LoadPercent, 0);
    EXPECT_EQ(form.PercentPerByte, 0.0);
    EXPECT_EQ(form.FileSize, 0.0);
    EXPECT_EQ(form.Records.Count(), 0u);
}

}  // namespace
