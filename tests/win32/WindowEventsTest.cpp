// The window follows its controls and forwards the user's doings to them: buttons, radio buttons,
// edit boxes, the status line, and exceptions that escape a handler.
#include "Win32Harness.h"
#include "win32/TabOrder.h"

#include <gtest/gtest.h>

namespace {
std::wstring StatusText(HWND bar) {
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0));
    std::wstring text(length + 1u, L'\0');
    SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}
}  // namespace

// A long load sets the status text again and again without returning to the message loop; each
// text must reach the screen before SetSimpleText returns.
TEST(Win32StatusLine, ShowsEachTextAndPaintsItAtOnce) {
    Win32Harness h;
    HWND bar = h.Find("StatusBar1");
    EXPECT_TRUE(SendMessageW(bar, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(StatusText(bar), L"");
    struct Case {
        std::string set;
        std::wstring shown;
    };
    for (const Case& c : {Case{"Load complete!   -   100%", L"Load complete!   -   100%"},
                          Case{"Add: Caf\xE9 [OK] ", L"Add: Caf\u00E9 [OK] "},  // an editor ID in Windows-1252
                          Case{"C:\\p\\\xC3\xA9t\xC3\xA9.esp", L"C:\\p\\\u00E9t\u00E9.esp"},  // a UTF-8 path
                          Case{"&Open", L"&Open"}}) {
        SCOPED_TRACE(c.set);
        InvalidateRect(bar, nullptr, TRUE);  // as if covered a moment ago
        h.form.StatusBar1->SetSimpleText(c.set);
        EXPECT_EQ(StatusText(bar), c.shown);
        EXPECT_FALSE(GetUpdateRect(bar, nullptr, FALSE));  // painted already
    }
}

TEST(Win32Events, ButtonClicksRaiseTheButtonsClick) {
    Win32Harness h;
    for (TButton* button : {h.form.BopenFileA, h.form.Button1}) {
        SCOPED_TRACE(button->Name);
        TObject* sender = nullptr;
        int clicks = 0;
        button->OnClick = [&](TObject* s) {
            sender = s;
            ++clicks;
        };
        SendMessageW(h.Find(button), BM_CLICK, 0, 0);
        EXPECT_EQ(sender, button);
        EXPECT_EQ(clicks, 1);
    }
}

TEST(Win32Events, AnExceptionFromAHandlerGoesToTheErrorBoxAndTheWindowGoesOn) {
    Win32Harness h;
    h.form.Button1->OnClick = [](TObject*) { throw Exception("Disk full"); };
    h.form.BopenFileA->OnClick = [](TObject*) { throw 42; };
    SendMessageW(h.Find("Button1"), BM_CLICK, 0, 0);
    SendMessageW(h.Find("BopenFileA"), BM_CLICK, 0, 0);
    EXPECT_EQ(h.forms.platform.Exceptions(), (std::vector<std::string>{"Disk full", ""}));
    EXPECT_TRUE(IsWindowVisible(h.window->Handle()));
}

TEST(Win32Events, RadioButtonsFollowTheUserAndTheCode) {
    Win32Harness h;
    HWND master = h.Find("FT_MasterButton");
    HWND plugin = h.Find("FT_PluginButton");
    const auto checked = [](HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; };
    ASSERT_TRUE(checked(plugin));
    ASSERT_FALSE(checked(master));

    SendMessageW(master, BM_CLICK, 0, 0);
    EXPECT_TRUE(h.form.FT_MasterButton->Checked());
    EXPECT_FALSE(h.form.FT_PluginButton->Checked());
    EXPECT_TRUE(checked(master));
    EXPECT_FALSE(checked(plugin));

    h.form.FT_PluginButton->SetChecked(true);
    EXPECT_TRUE(checked(plugin));
    EXPECT_FALSE(checked(master));

    h.form.FT_PluginButton->SetChecked(false);  // none checked, which a click can never do
    EXPECT_FALSE(checked(plugin));
    EXPECT_FALSE(checked(master));
}

TEST(Win32Events, TheCheckBoxShowsTheControlsStateAndAClickRaisesItsClick) {
    Win32Harness h;
    HWND box = h.Find("GameReadyBox");
    const auto checked = [box] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; };
    ASSERT_FALSE(checked());
    std::vector<bool> seen;  // the control's state in each click handler
    h.form.GameReadyBox->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, h.form.GameReadyBox);
        seen.push_back(h.form.GameReadyBox->Checked());
    };
    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_TRUE(h.form.GameReadyBox->Checked());
    EXPECT_TRUE(checked());
    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_FALSE(h.form.GameReadyBox->Checked());
    EXPECT_FALSE(checked());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    h.form.GameReadyBox->SetChecked(true);
    EXPECT_TRUE(checked());
}

TEST(Win32Events, EditBoxesShowTheirTextAndTakeWhatIsTyped) {
    Win32Harness h;
    h.form.SIZE_TXT->SetText("120");
    EXPECT_EQ(TextOf(h.Find("SIZE_TXT")), L"120");
    HWND name = h.Find("NAME_TXT");
    for (wchar_t typed : std::wstring(L"Caf\u00E9")) SendMessageW(name, WM_CHAR, typed, 0);
    EXPECT_EQ(h.form.NAME_TXT->Text(), "Caf\xC3\xA9");  // UTF-8 inside
    EXPECT_EQ(TextOf(name), L"Caf\u00E9");
}

TEST(Win32Events, TheMemoShowsItsLinesAndTakesWhatIsTyped) {
    Win32Harness h;
    HWND memo = h.Find("HEX");
    EXPECT_EQ(TextOf(memo), L"Memo1");
    h.form.HEX->SetLines({"54 45 53 34", "", "48 45"});
    EXPECT_EQ(TextOf(memo), L"54 45 53 34\r\n\r\n48 45");
    SetWindowTextW(memo, L"");
    for (wchar_t typed : std::wstring(L"ab\rc")) SendMessageW(memo, WM_CHAR, typed, 0);
    EXPECT_EQ(h.form.HEX->Lines(), (std::vector<std::string>{"ab", "c"}));
}

// The Tab key goes through the form in tab order, into panels and group boxes, past what is
// disabled or takes no tab stop, round at the ends; Shift goes back.
TEST(Win32Events, TheTabKeyMovesTheKeyboardInTheFormsTabOrder) {
    Win32Harness h;
    std::vector<std::string> names;
    for (TControl* control : TabSequence(h.form)) names.push_back(control->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"BopenFileA", "TreeView1", "HEX", "NAME_TXT", "EDITORID_TXT",
                                               "FT_PluginButton", "TreeView2", "Button1", "GameReadyBox"}));
    SetFocus(h.Find("BopenFileA"));
    h.window->MoveFocus(false);
    EXPECT_EQ(GetFocus(), h.Find("TreeView1"));
    SetFocus(h.Find("GameReadyBox"));
    h.window->MoveFocus(false);
    EXPECT_EQ(GetFocus(), h.Find("BopenFileA"));
    h.window->MoveFocus(true);
    EXPECT_EQ(GetFocus(), h.Find("GameReadyBox"));
    h.form.Button1->SetEnabled(false);
    h.window->MoveFocus(true);
    EXPECT_EQ(GetFocus(), h.Find("TreeView2"));
}
