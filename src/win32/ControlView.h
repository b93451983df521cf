// A native window that mirrors one control of the form layer. The view attaches itself as the
// control's observer and re-reads the control's state whenever the control announces a change;
// what Windows tells the window's parent about it (commands, notifications, colours) is routed
// back to the view, which forwards it to the control's events.
#pragma once

#include "forms/Controls.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <functional>
#include <memory>

class FormWindow;

class ControlView : public TControlObserver {
public:
    ControlView(TControl& control, HWND handle);
    ~ControlView() override;  // the control is left without an observer
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    // Sets the font, reads the control's state and starts following it.
    void Attach(FormWindow& window);
    void ControlChanged(TControl& control) final;
    // After the window moved to a screen of another density: font and bounds anew.
    void Restyle();

    TControl& Control() const { return control_; }
    HWND Handle() const { return handle_; }
    // The view of a window made by a view of this process; nullptr for any other window.
    static ControlView* Of(HWND handle);

    // What the window's parent hears of it: a WM_COMMAND code, a WM_NOTIFY, a WM_CTLCOLOR* (the
    // brush for its background, nullptr for the system's).
    virtual void Command(WORD) {}
    virtual LRESULT Notify(const NMHDR&) { return 0; }
    virtual HBRUSH Colors(HDC dc);

protected:
    // A message to the window itself, before the window's own procedure; true when it is handled.
    virtual bool Message(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    // Geometry: by default the control's bounds within its parent.
    virtual void Place();
    // The size the window takes for the control's bounds (in this screen's pixels): by default the
    // bounds' own. Kinds whose caption must be read whole grow to fit it.
    virtual SIZE FittedSize(SIZE bounds) const { return bounds; }
    // What this kind of control shows beyond geometry, enabled state and visibility.
    virtual void Refresh() {}
    virtual void Style();
    virtual void ShowOrHide(bool visible);

    FormWindow& Window() const { return *window_; }
    UINT Dpi() const;
    HFONT Font() const;  // the control's own font, or its parent's where it takes the parent's
    // The size the caption takes in the window's font.
    SIZE TextExtent(const std::wstring& text) const;

private:
    static LRESULT CALLBACK Route(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

    TControl& control_;
    HWND handle_;
    FormWindow* window_ = nullptr;
};

// Fills the view's window with its control's colour on WM_ERASEBKGND; true when message was that.
bool FillBackground(const ControlView& view, UINT message, WPARAM wParam, LRESULT& result);

// A child window of a system or own class, as the views make them (clipped by its siblings).
HWND MakeChildWindow(const wchar_t* windowClass, DWORD style, DWORD extendedStyle, HWND parent);

// A view of the right kind for control, its window made a child of parent.
std::unique_ptr<ControlView> MakeControlView(TControl& control, HWND parent);

// Runs an event handler of the form from the message loop, through the running application: an
// exception that escapes it is shown in the error box and never unwinds through Windows.
void CallHandler(const std::function<void()>& handler);
