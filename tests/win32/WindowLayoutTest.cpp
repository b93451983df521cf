// The window built from the main form: one native window per control, of the right class, where
// the form puts it, stacked as the form stacks them; and start-up on the real platform.
#include "Win32Harness.h"
#include "app/Startup.h"
#include "win32/Appearance.h"
#include "win32/WideText.h"
#include "win32/Win32Platform.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// The default of -1 means the button style is not checked. Zero could not serve for that, because
// BS_PUSHBUTTON is itself 0.
struct Kind {
    std::wstring windowClass;
    LONG buttonStyle = -1;  // for the button class: push button, radio button or group box
};
const Kind kStatic{L"Static"}, kPush{L"Button", BS_PUSHBUTTON}, kRadio{L"Button", BS_RADIOBUTTON},
    kCheck{L"Button", BS_CHECKBOX}, kGroup{L"Button", BS_GROUPBOX}, kEdit{L"Edit"}, kRich{L"RICHEDIT50W"},
    kTree{L"SysTreeView32"}, kPanel{L"TorvexPanel"}, kStatus{L"msctls_statusbar32"};

// The window class that stands for each control of the main form.
const std::map<std::string, Kind> kWindowKind{
    {"Label1", kStatic},     {"Label8", kStatic},         {"Label9", kStatic},         {"BopenFileA", kPush},
    {"TreeView1", kTree},    {"Panel1", kPanel},          {"StatusBar1", kStatus},     {"Label2", kStatic},
    {"Label3", kStatic},     {"Label4", kStatic},         {"Label5", kStatic},         {"Label6", kStatic},
    {"HEX", kEdit},          {"NAME_TXT", kEdit},         {"SIZE_TXT", kEdit},         {"OFFSET_TXT", kEdit},
    {"EDITORID_TXT", kEdit}, {"MergePanel", kPanel},      {"label", kStatic},          {"Label7", kStatic},
    {"RadioGroup1", kGroup}, {"FT_MasterButton", kRadio}, {"FT_PluginButton", kRadio}, {"TreeView2", kTree},
    {"GroupBox1", kGroup},   {"Button1", kPush},          {"GameReadyBox", kCheck},    {"RichEdit1", kRich},
    {"KeepMapButton", kPush},  {"KeptMapLabel", kStatic},
};

// A memo's lines are joined by line breaks with none before the first or after the last, so "a"
// and "b" give "a\r\nb" and an empty memo gives an empty string. For other controls the caption is
// converted the same way.
std::wstring ExpectedText(TControl& control) {
    if (auto* memo = dynamic_cast<TMemo*>(&control)) {
        std::wstring lines;
        for (std::size_t i = 0; i < memo->Lines().size(); ++i)
            lines += (i ? L"\r\n" : L"") + DisplayText(memo->Lines()[i]);
        return lines;
    }
    return DisplayText(control.Caption());
}

// Labels, radio buttons and check boxes are placed where the form says and grow to show their whole caption in
// this system's font; every other control has exactly its bounds.
bool GrowsToFitCaption(const TControl& control) {
    return dynamic_cast<const TLabel*>(&control) != nullptr || dynamic_cast<const TRadioButton*>(&control) != nullptr ||
           dynamic_cast<const TCheckBox*>(&control) != nullptr;
}

}  // namespace

TEST(Win32WindowLayout, EveryControlIsAWindowOfItsKindWhereTheFormPutsIt) {
    Win32Harness h;
    std::vector<TControl*> controls;
    CollectControls(h.form, controls);
    std::set<std::string> names;
    for (TControl* control : controls) {
        SCOPED_TRACE(control->Name);
        names.insert(control->Name);
        HWND window = h.Find(control);
        // The two ASSERT checks end the test at the first control without a window or without a
        // table entry, because the lines after them use both.
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(kWindowKind.count(control->Name));
        const Kind& kind = kWindowKind.at(control->Name);
        EXPECT_EQ(_wcsicmp(ClassOf(window).c_str(), kind.windowClass.c_str()), 0)  // class names ignore case
            << Narrow(ClassOf(window));
        if (kind.buttonStyle >= 0) {
            // The mask keeps only the bits that tell the kind of button; other style bits may
            // differ freely.
            EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK, kind.buttonStyle);
        }
        // The native parent must match the form's nesting. The position check below relies on it,
        // since PlacedRect measures from the native parent while Bounds is compared as measured
        // from the control's own parent.
        EXPECT_EQ(GetParent(window), h.Find(control->Parent()));
        const TRect bounds = control->Bounds();
        const RECT placed = PlacedRect(window);
        EXPECT_EQ(placed.left, bounds.Left);
        EXPECT_EQ(placed.top, bounds.Top);
        // For controls that grow, the form's size is a lower limit only, because the caption's
        // real extent depends on the fonts of the system running the test.
        if (GrowsToFitCaption(*control)) {
            EXPECT_GE(placed.right - placed.left, bounds.Width);
            EXPECT_GE(placed.bottom - placed.top, bounds.Height);
        } else {
            EXPECT_EQ(placed.right - placed.left, bounds.Width);
            EXPECT_EQ(placed.bottom - placed.top, bounds.Height);
        }
        EXPECT_EQ(IsWindowEnabled(window) != FALSE, control->Enabled());
        EXPECT_TRUE(IsWindowVisible(window));
        if (kind.windowClass != kTree.windowClass && kind.windowClass != kStatus.windowClass &&
            kind.windowClass != kPanel.windowClass) {
            EXPECT_EQ(TextOf(window), ExpectedText(*control));
        }
    }
    // The loop catches a control that the table lacks; comparing the two sets catches the reverse,
    // a table entry for which the form has no control. A new control therefore needs an entry in
    // kWindowKind.
    std::set<std::string> expected;
    for (const auto& [name, kind] : kWindowKind) expected.insert(name);
    EXPECT_EQ(names, expected);
    // The loop only shows that window and control agree. These lines fix the expected state
    // itself, so the test also fails if both turn out enabled.
    EXPECT_FALSE(IsWindowEnabled(h.Find("SIZE_TXT")));
    EXPECT_FALSE(IsWindowEnabled(h.Find("RichEdit1")));
    // The edit boxes' and the rich-text box's only input is what the user types; the box is read-only.
    EXPECT_TRUE(GetWindowLongW(h.Find("RichEdit1"), GWL_STYLE) & ES_READONLY);
    EXPECT_FALSE(GetWindowLongW(h.Find("RichEdit1"), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);  // no border
}

TEST(Win32WindowLayout, ALabelGrowsToShowItsWholeCaption) {
    Win32Harness h;
    h.form.Label8->SetCaption("File Browser with a caption far longer than its bounds");
    const RECT placed = PlacedRect(h.Find("Label8"));
    // The caption is set after the window exists, so the native label has to be resized by the
    // change itself. Width is read after the change too, so the check would fail if it followed
    // the window's growth.
    EXPECT_GT(placed.right - placed.left, 3 * h.form.Label8->Width());
    EXPECT_EQ(TextOf(h.Find("Label8")), L"File Browser with a caption far longer than its bounds");
}

TEST(Win32WindowLayout, WindowHasTheFormsCaptionFixedClientSizePositionAndFonts) {
    Win32Harness h;
    HWND window = h.window->Handle();
    EXPECT_EQ(ClassOf(window), L"TorvexForm");
    EXPECT_EQ(TextOf(window), L"Zendrakos's - Oblivion File Torvex v 0.1");
    RECT client;
    GetClientRect(window, &client);
    // The client area leaves out the frame and title bar, so 705 by 595 is the room for controls,
    // while the position below is that of the outer frame on the screen.
    EXPECT_EQ(client.right - client.left, 705);
    EXPECT_EQ(client.bottom - client.top, 595);
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 240);
    EXPECT_EQ(outer.top, 244);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);  // fixed size
    EXPECT_TRUE(style & WS_SYSMENU);      // the close box
    EXPECT_TRUE(IsWindowVisible(window));

    struct FontCase {
        const char* control;
        int pixels;
        bool bold;
    };
    for (const FontCase& c : {FontCase{"Label1", 11, false}, FontCase{"TreeView2", 11, false},
                              FontCase{"Label9", 19, false}, FontCase{"Label7", 24, true}}) {
        SCOPED_TRACE(c.control);
        auto* font = reinterpret_cast<HFONT>(SendMessageW(h.Find(c.control), WM_GETFONT, 0, 0));
        // WM_GETFONT answers null when a control still uses the system font, so this also shows
        // that a font was set.
        ASSERT_NE(font, nullptr);
        LOGFONTW shown{};
        ASSERT_TRUE(GetObjectW(font, sizeof shown, &shown));
        // A negative lfHeight asks for a character height, without the internal leading that a
        // positive cell height includes; 11 pixels is therefore stored as -11.
        EXPECT_EQ(shown.lfHeight, -c.pixels);
        EXPECT_EQ(shown.lfWeight >= FW_BOLD, c.bold);
        EXPECT_STREQ(shown.lfFaceName, L"MS Sans Serif");
    }
}

// Windowed controls stack in creation order and labels lie beneath them: MergePanel, made last on
// Panel1, covers every detail control.
TEST(Win32WindowLayout, MergePanelCoversTheDetailControlsAndLabelsLieBeneathWindowedSiblings) {
    Win32Harness h;
    HWND panel1 = h.Find("Panel1");
    HWND mergePanel = h.Find("MergePanel");
    for (int i = 0; i < h.form.Panel1->ControlCount(); ++i) {
        TControl* control = h.form.Panel1->Controls(i);
        if (control == h.form.MergePanel) continue;
        SCOPED_TRACE(control->Name);
        const RECT placed = PlacedRect(h.Find(control));
        // PlacedRect is in Panel1's client coordinates here, which is what the hit test expects. A
        // control from 10 to 50 across is probed at 30, and the topmost visible child at that
        // point must be MergePanel. Disabled windows are not skipped, so they count as well.
        const POINT centre{(placed.left + placed.right) / 2, (placed.top + placed.bottom) / 2};
        EXPECT_EQ(ChildWindowFromPointEx(panel1, centre, CWP_SKIPINVISIBLE), mergePanel);
    }

    // The form is put in by hand because CollectControls gives only the controls on it, and the
    // form's own children need the same check.
    std::vector<TControl*> containers{&h.form};
    CollectControls(h.form, containers);
    for (TControl* control : containers) {
        auto* container = dynamic_cast<TWinControl*>(control);
        if (container == nullptr || container->ControlCount() == 0) continue;
        SCOPED_TRACE(container->Name);
        // From the top of the stack down: the windowed controls, latest first, then the labels.
        std::vector<HWND> expectedOrder, labels;
        // Walking backwards puts the latest control first. For children made in the order A, label
        // L, B, the expected stack is B, A and the labels list holds L.
        for (int i = container->ControlCount() - 1; i >= 0; --i) {
            TControl* child = container->Controls(i);
            (child->Windowed() ? expectedOrder : labels).push_back(h.Find(child));
        }
        std::vector<HWND> stacked;
        // GW_CHILD gives the topmost child and GW_HWNDNEXT the one beneath it, so the list runs
        // from top to bottom like expectedOrder.
        for (HWND child = GetWindow(h.Find(container), GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            // Labels are left out here, as their order among themselves is not checked; the loop
            // below only requires that nothing but labels lies under a label.
            if (std::find(labels.begin(), labels.end(), child) == labels.end()) stacked.push_back(child);
        }
        EXPECT_EQ(stacked, expectedOrder);
        for (HWND label : labels) {
            for (HWND below = GetWindow(label, GW_HWNDNEXT); below != nullptr; below = GetWindow(below, GW_HWNDNEXT)) {
                EXPECT_TRUE(std::find(labels.begin(), labels.end(), below) != labels.end());
            }
        }
    }
}

namespace {
// Caption and visibility are copied while the window exists, because the handles are of no use
// once the program's main function has returned.
struct SeenForm {
    std::wstring caption;
    bool visible;
};
// A timer callback has no parameter for the test's own data, so the results pass through this
// variable.
std::vector<SeenForm> seenForms;

// The form windows of this thread (other test programs may show theirs on the same desktop).
BOOL CALLBACK CollectForm(HWND window, LPARAM forms) {
    if (ClassOf(window) == L"TorvexForm") reinterpret_cast<std::vector<HWND>*>(forms)->push_back(window);
    // TRUE keeps the enumeration going, so hidden forms and those further down are collected too.
    return TRUE;
}

std::vector<HWND> FormWindows() {
    std::vector<HWND> forms;
    EnumThreadWindows(GetCurrentThreadId(), CollectForm, reinterpret_cast<LPARAM>(&forms));
    return forms;
}

// Runs once, from the message loop inside TorvexMain. It records every form before closing any, so
// the closing cannot change what is seen. WM_CLOSE is posted, not sent, so the window handles it
// after this callback has returned to the loop.
void CALLBACK LookAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    for (HWND window : FormWindows()) seenForms.push_back({TextOf(window), IsWindowVisible(window) != FALSE});
    for (HWND window : FormWindows()) {
        if (IsWindowVisible(window)) PostMessageW(window, WM_CLOSE, 0, 0);
    }
}

// The fallback when closing did not end the loop: it posts a quit message so that the test can
// finish and fail instead of hanging. Having removed its own timer, it also makes the later
// KillTimer in the test return FALSE.
void CALLBACK Stuck(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    PostQuitMessage(1);
}
}  // namespace

TEST(Win32StartUp, ShowsOnlyTheMainWindowAndEndsWhenItIsClosed) {
    Win32Platform platform;
    // The list outlives a test run, so a repeated run in the same process would otherwise start
    // with old entries.
    seenForms.clear();
    // Both timers must be set before TorvexMain, which does not return until its loop ends. With
    // no window given, the system picks the timer's identifier; the second is kept so that it can
    // be cancelled.
    SetTimer(nullptr, 0, 50, LookAndClose);
    const UINT_PTR stuck = SetTimer(nullptr, 0, 10000, Stuck);  // ends a loop that closing failed to end

    EXPECT_EQ(TorvexMain(platform), 0);
    EXPECT_TRUE(KillTimer(nullptr, stuck));  // still pending: the loop ended by the close
    // Keyed by caption, the result does not depend on the order of enumeration. The comparison
    // demands exactly these three captions, with only the main form visible.
    std::map<std::wstring, bool> shown;
    for (const SeenForm& form : seenForms) shown[form.caption] = form.visible;
    EXPECT_EQ(shown, (std::map<std::wstring, bool>{
                         {L"Zendrakos's - Oblivion File Torvex v 0.1", true}, {L"Form3", false}, {L"About", false}}));
    EXPECT_TRUE(FormWindows().empty());  // the windows are gone
}

// The layout is in pixels at 96 dpi: a denser screen scales every length and font height.
TEST(Win32Dpi, LengthsAndFontsScaleFrom96Dpi) {
    struct Case {
        int pixels;
        UINT dpi;
        int scaled;
    };
    // Lengths are multiplied by dpi / 96 and rounded to the nearest pixel: 705 at 144 dpi is
    // 1057.5 and becomes 1058, and 11 at 120 dpi is 13.75 and becomes 14.
    for (const Case& c : {Case{705, 96, 705}, Case{705, 144, 1058}, Case{11, 120, 14}, Case{19, 192, 38}}) {
        SCOPED_TRACE(testing::Message() << c.pixels << " at " << c.dpi);
        EXPECT_EQ(Scaled(c.pixels, c.dpi), c.scaled);
    }
    FontCache fonts;
    TFont bold;
    bold.Height = 24;
    bold.Style = TFontStyle::Bold;
    const auto height = [](HFONT font) {
        LOGFONTW shown{};
        GetObjectW(font, sizeof shown, &shown);
        return std::make_pair(shown.lfHeight, shown.lfWeight);
    };
    EXPECT_EQ(height(fonts.Get(TFont{}, 96)), std::make_pair(LONG{-11}, LONG{FW_NORMAL}));
    // The default font is 11 pixels high, so 144 dpi gives 16.5, rounded to 17 and stored
    // negative. The bold font's 24 becomes exactly 36.
    EXPECT_EQ(height(fonts.Get(TFont{}, 144)), std::make_pair(LONG{-17}, LONG{FW_NORMAL}));
    EXPECT_EQ(height(fonts.Get(bold, 144)), std::make_pair(LONG{-36}, LONG{FW_BOLD}));
    // Equal handles show that the cache returns the same font for the same request. The next line
    // shows that the dpi is part of what tells requests apart; without it a window on a denser
    // screen could get the font made for 96 dpi.
    EXPECT_EQ(fonts.Get(TFont{}, 144), fonts.Get(TFont{}, 144));  // made once
    EXPECT_NE(fonts.Get(TFont{}, 144), fonts.Get(TFont{}, 96));
}
