/*
 * Owns the native windows of the forms and runs the message loop that feeds them. Run makes
 * windows for the forms that exist when it starts, and FormCreated adds those made while it runs;
 * running_ keeps the two from making a window twice.
 */
#include "win32/Win32Platform.h"

#include "win32/FileDialog.h"
#include "win32/FormWindow.h"
#include "win32/WideText.h"

#include <algorithm>
#include <memory>
#include <vector>

Win32Platform::Win32Platform() {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
}

Win32Platform::~Win32Platform() = default;

void Win32Platform::FormCreated(TForm& form) {
    if (running_) windows_.push_back(std::make_unique<FormWindow>(form));
}

void Win32Platform::Run(TApplication& app) {
    for (TForm* form : app.Forms()) windows_.push_back(std::make_unique<FormWindow>(*form));
    running_ = true;
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_KEYDOWN && message.wParam == VK_TAB) {  // behaviour.md "Tab key on Windows"
            HWND top = GetAncestor(message.hwnd, GA_ROOT);
            const auto window =
                std::find_if(windows_.begin(), windows_.end(), [top](const auto& w) { return w->Handle() == top; });
            // Tab is taken only in a window of a form; in any other top-level window it is
            // dispatched as usual.
            if (window != windows_.end()) {
                (*window)->MoveFocus(GetKeyState(VK_SHIFT) < 0);
                continue;
            }
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    running_ = false;
    windows_.clear();
}

bool Win32Platform::ExecuteDialog(TCommonDialog& dialog) { return RunFileDialog(dialog, GetActiveWindow()); }

void Win32Platform::ShowException(const std::string& message) {
    MessageBoxW(GetActiveWindow(), DisplayText(message).c_str(), L"Torvex", MB_OK | MB_ICONERROR);
}
