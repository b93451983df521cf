/*
 * Ties each control to its Windows child window and keeps the window showing the control's state.
 * The constructor hangs the view on the window, as a property for Of and as a subclass for Route;
 * Attach then gives it the form window, without which neither dpi nor font can be had. From then
 * on a change of the control arrives at ControlChanged, and messages arrive at Route, which hands
 * notifications to the child view they concern.
 */
#include "win32/ControlView.h"

#include "forms/Forms.h"
#include "win32/Appearance.h"
#include "win32/FormWindow.h"

namespace {
const wchar_t kViewProperty[] = L"TorvexView";
constexpr UINT_PTR kRouteId = 1;

// The control's own font, or its parent's where it takes the parent's, up to the form.
const TFont& EffectiveFont(const TControl& control) {
    // A control that takes its parent's font inside a panel that does the same ends at the form's
    // font; the climb stops at the first one with its own.
    const TControl* at = &control;
    while (at->ParentFont && at->Parent() != nullptr) at = at->Parent();
    return at->Font;
}
}  // namespace

void CallHandler(const std::function<void()>& handler) {
    // Without an Application the handler is not run at all.
    if (Application != nullptr) Application->HandleEvent(handler);
}

HWND MakeChildWindow(const wchar_t* windowClass, DWORD style, DWORD extendedStyle, HWND parent) {
    // Made with no size; Place gives it its bounds once the view is attached.
    return CreateWindowExW(extendedStyle, windowClass, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, parent,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

ControlView::ControlView(TControl& control, HWND handle) : control_(control), handle_(handle) {
    if (handle_ == nullptr) throw Exception("Windows made no window for the control " + control.Name);
    SetPropW(handle_, kViewProperty, this);
    SetWindowSubclass(handle_, Route, kRouteId, reinterpret_cast<DWORD_PTR>(this));
}

ControlView::~ControlView() {
    // Another observer may have taken the place since, and that one must stay.
    if (control_.Observer() == this) control_.SetObserver(nullptr);
    if (handle_ != nullptr) {
        // Both hold a pointer to this view, so they must go before it does, or the next message
        // would reach a dead object.
        RemoveWindowSubclass(handle_, Route, kRouteId);
        RemovePropW(handle_, kViewProperty);
    }
}

ControlView* ControlView::Of(HWND handle) {
    // Another Torvex's windows carry the property too, with a pointer into that process.
    DWORD process = 0;
    if (handle == nullptr || GetWindowThreadProcessId(handle, &process) == 0 || process != GetCurrentProcessId()) {
        return nullptr;
    }
    return static_cast<ControlView*>(GetPropW(handle, kViewProperty));
}

void ControlView::Attach(FormWindow& window) {
    // Must come first, since Style asks the window for its font and dpi.
    window_ = &window;
    Style();
    ControlChanged(control_);
    control_.SetObserver(this);
}

void ControlView::Restyle() {
    Style();
    ControlChanged(control_);
}

void ControlView::ControlChanged(TControl&) {
    // The content goes in before the placing, because FittedSize may measure it.
    Refresh();
    Place();
    EnableWindow(handle_, control_.Enabled());
    ShowOrHide(control_.Visible());
}

void ControlView::Place() {
    const TRect bounds = control_.Bounds();
    const UINT dpi = Dpi();
    const SIZE size = FittedSize(SIZE{Scaled(bounds.Width, dpi), Scaled(bounds.Height, dpi)});
    // At 120 dpi, bounds of 16, 8 and a size of 75 by 25 become 20, 10 and 94 by 31, before
    // FittedSize has its say.
    SetWindowPos(handle_, nullptr, Scaled(bounds.Left, dpi), Scaled(bounds.Top, dpi), size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void ControlView::Style() { SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE); }

// SW_SHOWNA shows the window without activating it, so the focus stays where it is.
void ControlView::ShowOrHide(bool visible) { ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE); }

HBRUSH ControlView::Colors(HDC dc) {
    SetTextColor(dc, ColorOf(control_.Font.Color));
    SetBkColor(dc, ColorOf(control_.Color));
    return BrushOf(control_.Color);
}

bool FillBackground(const ControlView& view, UINT message, WPARAM wParam, LRESULT& result) {
    if (message != WM_ERASEBKGND) return false;
    RECT area;
    GetClientRect(view.Handle(), &area);
    FillRect(reinterpret_cast<HDC>(wParam), &area, BrushOf(view.Control().Color));
    // Tells Windows that the background is done, so it does not erase it again.
    result = 1;
    return true;
}

UINT ControlView::Dpi() const { return window_->Dpi(); }

HFONT ControlView::Font() const { return window_->Fonts().Get(EffectiveFont(control_), Dpi()); }

SIZE ControlView::TextExtent(const std::wstring& text) const {
    HDC dc = GetDC(handle_);
    HGDIOBJ old = SelectObject(dc, Font());
    RECT area{0, 0, 0, 0};
    // Only measures and draws nothing; DT_NOPREFIX counts an ampersand as a character of its own.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(handle_, dc);
    return SIZE{area.right - area.left, area.bottom - area.top};
}

// Every view's window passes what it hears of its children to their views, and its own messages
// to itself first.
LRESULT CALLBACK ControlView::Route(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* view = reinterpret_cast<ControlView*>(data);
    switch (message) {
        case WM_COMMAND:
            // For a command from a menu lParam is 0, so Of finds no view and the message goes on
            // its usual way.
            if (ControlView* child = Of(reinterpret_cast<HWND>(lParam))) {
                child->Command(HIWORD(wParam));
                return 0;
            }
            break;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (ControlView* child = Of(header->hwndFrom)) return child->Notify(*header);
            break;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            if (ControlView* child = Of(reinterpret_cast<HWND>(lParam))) {
                // A view that returns no brush leaves the colours to the default handling.
                if (HBRUSH brush = child->Colors(reinterpret_cast<HDC>(wParam)))
                    return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(handle, Route, kRouteId);
            RemovePropW(handle, kViewProperty);
            // This is the last message a window gets. With the handle cleared, the destructor does
            // not touch a window that is gone.
            view->handle_ = nullptr;
            return DefSubclassProc(handle, message, wParam, lParam);
        default:
            break;
    }
    LRESULT result = 0;
    // A view that returns true has dealt with the message and its result counts; otherwise the
    // control's own window procedure gets it.
    if (view->Message(message, wParam, lParam, result)) return result;
    return DefSubclassProc(handle, message, wParam, lParam);
}
