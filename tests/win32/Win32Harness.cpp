/*
 * Gives the window tests one shared platform object, a built and shown form window, and helpers
 * that read or work native windows. A test builds the harness, which creates and shows the window,
 * and then passes window handles to the helpers. A dialog's modal loop blocks its caller, so
 * WhenDialog has to be called before the dialog opens: it stores the answer and starts a timer,
 * whose callback finds the dialog from inside that loop.
 */
#include "Win32Harness.h"

#include "win32/Win32Platform.h"

#include <windowsx.h>

namespace {
Win32Platform& Platform() {
    static Win32Platform platform;  // the common controls, loaded once for every test
    return platform;
}

std::function<void(HWND)> pendingAnswer;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    if (ClassOf(window) == L"#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK PollForDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr || !pendingAnswer) return;
    KillTimer(nullptr, timer);
    auto answer = std::move(pendingAnswer);
    // A moved-from function has no specified content, so it is emptied here, before the answer
    // runs and perhaps sets the next one.
    pendingAnswer = nullptr;
    answer(dialog);
}
}  // namespace

Win32Harness::Win32Harness() : form(*forms.form) {
    (void)Platform();
    window = std::make_unique<FormWindow>(form);
    form.Show();
}

Win32Harness::~Win32Harness() { window.reset(); }

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    // One extra place holds the terminator; the count actually copied then sets the final length.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

RECT PlacedRect(HWND window) {
    RECT placed;
    GetWindowRect(window, &placed);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&placed), 2);
    return placed;
}

void WhenDialog(std::function<void(HWND dialog)> answer) {
    pendingAnswer = std::move(answer);
    SetTimer(nullptr, 0, 20, PollForDialog);
}

void ClickAt(HWND window, POINT at) {
    const LPARAM point = MAKELPARAM(at.x, at.y);
    PostMessageW(window, WM_LBUTTONUP, 0, point);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    // A control that did not take the queued release (a button) gets it now.
    MSG message;
    while (PeekMessageW(&message, window, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) DispatchMessageW(&message);
}
