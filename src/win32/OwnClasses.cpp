/*
 * Registers the program's window classes and loads the rich-text library, each through a
 * function-local static that runs once.
 */
#include "win32/OwnClasses.h"

#include <richedit.h>

void RegisterOwnClasses() {
    static const bool registered = [] {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        // The background brush stays null, so DefWindowProcW erases nothing; form and panel views
        // fill theirs on WM_ERASEBKGND.
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = DefWindowProcW;
        form.hInstance = instance;
        form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        form.lpszClassName = kFormClass;
        RegisterClassExW(&form);
        WNDCLASSEXW panel = form;
        panel.hIcon = nullptr;
        panel.lpszClassName = kPanelClass;
        RegisterClassExW(&panel);
        WNDCLASSEXW dragImage = panel;
        dragImage.lpszClassName = kDragImageClass;
        RegisterClassExW(&dragImage);
        return true;
    }();
    (void)registered;
}

const wchar_t* RichEditClass() {
    // Loading the library registers its class; the handle is never freed, so the class stays
    // available.
    static const HMODULE library = LoadLibraryW(L"Msftedit.dll");
    (void)library;
    return MSFTEDIT_CLASS;
}
