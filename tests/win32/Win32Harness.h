// The main form on the scripted platform with its real window built and shown, and the few ways
// the tests look at and work the native windows.
#pragma once

#include "support/FormHarness.h"
#include "win32/FormWindow.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

struct Win32Harness {
    Win32Harness();
    ~Win32Harness();

    HWND Find(const char* name) const { return window->Find(name); }
    HWND Find(const TControl* control) const { return window->Find(control->Name); }

    FormHarness forms;
    std::unique_ptr<FormWindow> window;  // declared after the form: it goes first
    TForm1& form;
};

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
// The window's rectangle in its parent's client area.
RECT PlacedRect(HWND window);

// Runs answer on the first dialog box of this thread that shows up while the caller's modal loop
// runs (polled from a timer inside that loop).
void WhenDialog(std::function<void(HWND dialog)> answer);

// Presses and releases the left button at a point of a window's client area, as a click does:
// the release is queued first, for the controls that wait in a loop of their own for it.
void ClickAt(HWND window, POINT at);
