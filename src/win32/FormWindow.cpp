#include "win32/FormWindow.h"

#include "win32/OwnClasses.h"
#include "win32/TabOrder.h"
#include "win32/WideText.h"

namespace {
DWORD FormStyle(const TForm& form) {
    // A dialog border: fixed size, no minimise or maximise box.
    if (form.BorderStyle == TFormBorderStyle::bsDialog) return WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
}

DWORD FormExtendedStyle(const TForm& form) {
    return WS_EX_CONTROLPARENT | (form.BorderStyle == TFormBorderStyle::bsDialog ? WS_EX_DLGMODALFRAME : 0);
}

HWND MakeFormWindow(const TForm& form) {
    RegisterOwnClasses();
    return CreateWindowExW(FormExtendedStyle(form), kFormClass, L"", FormStyle(form), CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

class FormView : public ControlView {
public:
    explicit FormView(TForm& form) : ControlView(form, MakeFormWindow(form)), form_(form) {}

protected:
    // Left and Top place the window on the screen; the size is the client area where the form
    // gives one, otherwise the outer size.
    void Place() override {
        const UINT dpi = Dpi();
        RECT outer{0, 0, Scaled(form_.Width(), dpi), Scaled(form_.Height(), dpi)};
        if (form_.ClientWidth > 0 && form_.ClientHeight > 0) {
            outer = RECT{0, 0, Scaled(form_.ClientWidth, dpi), Scaled(form_.ClientHeight, dpi)};
            AdjustWindowRectExForDpi(&outer, FormStyle(form_), FALSE, FormExtendedStyle(form_), dpi);
        }
        SetWindowPos(Handle(), nullptr, Scaled(form_.Left(), dpi), Scaled(form_.Top(), dpi), outer.right - outer.left,
                     outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Refresh() override { SetWindowTextW(Handle(), DisplayText(form_.Caption()).c_str()); }
    void Style() override {}  // a top-level window has no font of its own; its controls have theirs
    void ShowOrHide(bool visible) override {
        if (visible == (IsWindowVisible(Handle()) != FALSE)) return;
        ShowWindow(Handle(), visible ? SW_SHOW : SW_HIDE);
        if (visible) UpdateWindow(Handle());
    }
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (FillBackground(*this, message, wParam, result)) return true;
        result = 0;
        switch (message) {
            case WM_CLOSE:
                // Closing the main window ends the message loop; the windows go with their FormWindow.
                if (Application != nullptr && Application->MainForm() == &form_) PostQuitMessage(0);
                ShowWindow(Handle(), SW_HIDE);
                CallHandler([this] { form_.Hide(); });  // so that the form can show it again
                return true;
            case WM_DPICHANGED: {
                const auto* suggested = reinterpret_cast<const RECT*>(lParam);
                SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                             suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
                Window().Rescale();
                return true;
            }
            default:
                return false;
        }
    }

private:
    TForm& form_;
};
}  // namespace

FormWindow::FormWindow(TForm& form) {
    auto view = std::make_unique<FormView>(form);
    handle_ = view->Handle();
    views_.push_back(std::move(view));
    Build(form, handle_);
    views_.front()->Attach(*this);  // last: the form is shown once its controls are there
}

FormWindow::~FormWindow() {
    DestroyWindow(handle_);  // while the views still hear what the windows say as they go
}

HWND FormWindow::Find(const std::string& name) const {
    for (const auto& view : views_) {
        if (view->Control().Name == name) return view->Handle();
    }
    return nullptr;
}

UINT FormWindow::Dpi() const { return GetDpiForWindow(handle_); }

void FormWindow::Rescale() {
    for (std::size_t i = 1; i < views_.size(); ++i) views_[i]->Restyle();
}

void FormWindow::MoveFocus(bool backwards) {
    const ControlView* focused = ControlView::Of(GetFocus());
    auto& form = static_cast<TForm&>(views_.front()->Control());
    if (TControl* next = NextTabStop(TabSequence(form), focused ? &focused->Control() : nullptr, backwards)) {
        SetFocus(Find(next->Name));
    }
}

void FormWindow::Build(const TWinControl& parent, HWND container) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl& control = *parent.Controls(i);
        std::unique_ptr<ControlView> view = MakeControlView(control, container);
        view->Attach(*this);
        HWND handle = view->Handle();
        SetWindowPos(handle, control.Windowed() ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        views_.push_back(std::move(view));
        if (auto* inner = dynamic_cast<TWinControl*>(&control)) Build(*inner, handle);
    }
}
