// The form's dialogs as the common file dialogs, and the error box.
#include "Win32Harness.h"
#include "win32/FileDialog.h"
#include "win32/WideText.h"
#include "win32/Win32Platform.h"

#include <dlgs.h>

#include <gtest/gtest.h>

#include <string>

TEST(Win32FileDialog, FiltersBecomePairsEndedByNullCharacters) {
    struct Case {
        std::string filter;
        std::wstring text;
    };
    using namespace std::string_literals;
    for (const Case& c : {Case{"Oblivion Plugins|*.esp|Oblivion Master Files|*.esm",
                               L"Oblivion Plugins\0*.esp\0Oblivion Master Files\0*.esm\0\0"s},
                          Case{"*.esm", L"*.esm\0*.esm\0\0"s},
                          Case{"Plugins|*.esp;*.esm", L"Plugins\0*.esp;*.esm\0\0"s}, Case{"", L""s}}) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(FilterText(c.filter), c.text);
    }
}

TEST(Win32FileDialog, TheOpenDialogHasTheFormsFilterExtensionFolderTitleAndDefaultOptions) {
    FormHarness forms;
    FileDialogRequest request(*forms.form->OpenFileDia, nullptr);
    const OPENFILENAMEW& settings = request.Settings();
    EXPECT_FALSE(request.IsSave());
    EXPECT_EQ(std::wstring(settings.lpstrFilter, FilterText(forms.form->OpenFileDia->Filter).size()),
              FilterText("Oblivion Plugins|*.esp|Oblivion Master Files|*.esm"));
    EXPECT_EQ(settings.nFilterIndex, 1u);
    EXPECT_STREQ(settings.lpstrDefExt, L"esm");
    EXPECT_STREQ(settings.lpstrInitialDir, L"C:\\");
    EXPECT_STREQ(settings.lpstrTitle, L"Open File");
    // Several files at once: the form's dialog takes them.
    EXPECT_EQ(settings.Flags, DWORD{OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_ALLOWMULTISELECT});
    forms.form->OpenFileDia->MultiSelect = false;
    EXPECT_EQ(FileDialogRequest(*forms.form->OpenFileDia, nullptr).Settings().Flags,
              DWORD{OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING});
    EXPECT_STREQ(settings.lpstrFile, L"");
    EXPECT_GE(settings.nMaxFile, 32768u);
}

TEST(Win32FileDialog, TheSaveDialogTakesABarePatternAndReplacesWithoutAsking) {
    FormHarness forms;
    TSaveDialog& save = *forms.form->SaveDialog1;
    save.Filter = "*.esm";
    FileDialogRequest request(save, nullptr);
    EXPECT_TRUE(request.IsSave());
    EXPECT_EQ(request.Settings().lpstrDefExt, nullptr);
    EXPECT_EQ(request.Settings().lpstrInitialDir, nullptr);
    EXPECT_EQ(request.Settings().lpstrTitle, nullptr);
    EXPECT_FALSE(request.Settings().Flags & OFN_OVERWRITEPROMPT);
}

namespace {
// A file of this run's temporary folder, made empty.
std::wstring MadeTemporaryFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(file);
    return path;
}

// Types a name into the dialog's file name box and presses its default button.
void ChooseInDialog(HWND dialog, const std::wstring& path) {
    for (int box : {cmb13, edt1}) SetDlgItemTextW(dialog, box, path.c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}
}  // namespace

TEST(Win32FileDialog, ChosenPathIsTheFirstOfFilesAndACancelChoosesNothing) {
    const std::wstring path = MadeTemporaryFile(L"Bl\u00E4nk.esp");
    FormHarness forms;
    Win32Platform platform;
    TOpenDialog& open = *forms.form->OpenFileDia;
    open.FilterIndex = 1;

    std::wstring title;
    WhenDialog([&](HWND dialog) {
        title = TextOf(dialog);
        ChooseInDialog(dialog, path);
    });
    ASSERT_TRUE(platform.ExecuteDialog(open));
    EXPECT_EQ(open.Files, std::vector<std::string>{Narrow(path)});
    EXPECT_EQ(title, L"Open File");

    open.Files.clear();
    WhenDialog([](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(platform.ExecuteDialog(open));
    EXPECT_TRUE(open.Files.empty());
    DeleteFileW(path.c_str());
}

TEST(Win32FileDialog, SeveralFilesChosenTogetherAreTheirPathsInTheDialogsOrder) {
    const std::wstring second = MadeTemporaryFile(L"Second.esp");
    const std::wstring first = MadeTemporaryFile(L"F\u00EFrst.esp");
    const std::wstring folder = first.substr(0, first.rfind(L'\\') + 1);
    FormHarness forms;
    Win32Platform platform;
    TOpenDialog& open = *forms.form->OpenFileDia;
    open.InitialDir = Narrow(folder);
    WhenDialog([&](HWND dialog) { ChooseInDialog(dialog, L"\"Second.esp\" \"F\u00EFrst.esp\""); });
    ASSERT_TRUE(platform.ExecuteDialog(open));
    EXPECT_EQ(open.Files, (std::vector<std::string>{Narrow(second), Narrow(first)}));
    DeleteFileW(first.c_str());
    DeleteFileW(second.c_str());
}

TEST(Win32ErrorBox, ShowsTheMessageAsItIs) {
    Win32Platform platform;
    std::wstring shown, caption;
    WhenDialog([&](HWND box) {
        shown = [&] {
            wchar_t text[256] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 256);  // the message box's text
            return std::wstring(text);
        }();
        caption = TextOf(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    platform.ShowException("Cannot open <Bl\xC3\xA4nk.esm> & more");
    EXPECT_EQ(shown, L"Cannot open <Bl\u00E4nk.esm> & more");
    EXPECT_EQ(caption, L"Torvex");
}
