// One small view per kind of control: which window class stands for it and what of the control it
// shows.
#include "win32/Appearance.h"
#include "win32/ControlView.h"
#include "win32/OwnClasses.h"
#include "win32/TreeControl.h"
#include "win32/WideText.h"

#include <richedit.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::wstring WindowText(HWND handle) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(handle, text.data(), static_cast<int>(text.size()))));
    return text;
}

void ShowText(HWND handle, const std::wstring& text) {
    if (WindowText(handle) != text) SetWindowTextW(handle, text.c_str());
}

DWORD TabStopStyle(const TControl& control) { return control.TabStop ? WS_TABSTOP : 0; }

// A view whose control is a Kind.
template <class Kind>
class KindView : public ControlView {
public:
    KindView(Kind& control, HWND handle) : ControlView(control, handle), control_(control) {}

protected:
    Kind& control() const { return control_; }

private:
    Kind& control_;
};

class LabelView : public KindView<TLabel> {
public:
    LabelView(TLabel& label, HWND parent)
        : KindView(label, MakeChildWindow(WC_STATICW, SS_LEFT | SS_NOPREFIX, 0, parent)) {}

protected:
    void Refresh() override { ShowText(Handle(), DisplayText(control().Caption())); }
    // As the library's auto-sized labels do: the text's size, at least the layout's.
    SIZE FittedSize(SIZE bounds) const override {
        const SIZE text = TextExtent(DisplayText(control().Caption()));
        return SIZE{std::max(bounds.cx, text.cx), std::max(bounds.cy, text.cy)};
    }
};

class ButtonView : public KindView<TButton> {
public:
    ButtonView(TButton& button, HWND parent)
        : KindView(button, MakeChildWindow(WC_BUTTONW, BS_PUSHBUTTON | TabStopStyle(button), 0, parent)) {}
    void Command(WORD code) override {
        if (code == BN_CLICKED) CallHandler([this] { control().Click(); });
    }

protected:
    void Refresh() override { ShowText(Handle(), DisplayText(control().Caption())); }
};

// Lines as the form keeps them, and as an edit box of several lines holds them.
std::wstring JoinLines(const std::vector<std::string>& lines) {
    std::wstring joined;
    for (std::size_t i = 0; i < lines.size(); ++i) joined += (i > 0 ? L"\r\n" : L"") + DisplayText(lines[i]);
    return joined;
}

std::vector<std::string> SplitLines(const std::wstring& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        lines.push_back(Narrow(text.substr(start, end - start)));
    }
    lines.push_back(Narrow(text.substr(start)));
    return lines;
}

// The edit box and the memo: what the user types goes back to the control's text or lines.
template <class Kind>
class EditView : public KindView<Kind> {
public:
    EditView(Kind& edit, HWND parent, DWORD style)
        : KindView<Kind>(edit, MakeChildWindow(WC_EDITW, style | TabStopStyle(edit), WS_EX_CLIENTEDGE, parent)) {}
    void Command(WORD code) override {
        if (code != EN_CHANGE || refreshing_) return;
        const std::wstring typed = WindowText(this->Handle());
        if constexpr (std::is_same_v<Kind, TMemo>) {
            this->control().SetLines(SplitLines(typed));
        } else {
            this->control().SetText(Narrow(typed));
        }
    }

protected:
    void Refresh() override {
        refreshing_ = true;
        if constexpr (std::is_same_v<Kind, TMemo>) {
            ShowText(this->Handle(), JoinLines(this->control().Lines()));
        } else {
            ShowText(this->Handle(), DisplayText(this->control().Text()));
        }
        refreshing_ = false;
    }

private:
    bool refreshing_ = false;
};

// The rich-text box shows plain text only and takes no input.
class RichEditView : public KindView<TRichEdit> {
public:
    RichEditView(TRichEdit& rich, HWND parent)
        : KindView(rich, MakeChildWindow(RichEditClass(), ES_MULTILINE | ES_READONLY,
                                         rich.BorderVisible ? WS_EX_CLIENTEDGE : 0, parent)) {
        SendMessageW(Handle(), EM_SETTEXTMODE, TM_PLAINTEXT, 0);
    }

protected:
    void Refresh() override { ShowText(Handle(), JoinLines(control().Lines())); }
    void Style() override {
        ControlView::Style();
        SendMessageW(Handle(), EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorOf(control().Color)));
    }
};

// A button with a check mark (a radio button, a check box) shows its control's state, never one of
// its own: a click goes to the control, whose change the view then follows.
template <class Kind>
class CheckMarkView : public KindView<Kind> {
public:
    CheckMarkView(Kind& control, HWND parent, DWORD buttonStyle)
        : KindView<Kind>(control, MakeChildWindow(WC_BUTTONW, buttonStyle | TabStopStyle(control), 0, parent)) {}
    void Command(WORD code) override {
        if (code == BN_CLICKED) CallHandler([this] { Clicked(); });
    }

protected:
    virtual void Clicked() = 0;
    void Refresh() override {
        ShowText(this->Handle(), DisplayText(this->control().Caption()));
        SendMessageW(this->Handle(), BM_SETCHECK, this->control().Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // The check mark and the whole caption beside it.
    SIZE FittedSize(SIZE bounds) const override {
        const UINT dpi = this->Dpi();
        const int mark = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + Scaled(6, dpi);
        return SIZE{std::max(bounds.cx, mark + this->TextExtent(DisplayText(this->control().Caption())).cx), bounds.cy};
    }
};

// Exclusivity is the form layer's: a click checks the button, which unchecks its siblings.
class RadioButtonView : public CheckMarkView<TRadioButton> {
public:
    RadioButtonView(TRadioButton& radio, HWND parent) : CheckMarkView(radio, parent, BS_RADIOBUTTON) {}

protected:
    void Clicked() override { control().SetChecked(true); }
};

// A click flips the box and raises its click.
class CheckBoxView : public CheckMarkView<TCheckBox> {
public:
    CheckBoxView(TCheckBox& box, HWND parent) : CheckMarkView(box, parent, BS_CHECKBOX) {}

protected:
    void Clicked() override { control().Click(); }
};

// A system group box paints only its frame and caption, and the parent, which clips its children,
// paints nothing beneath it: the box fills its area itself.
class GroupBoxView : public KindView<TGroupBox> {
public:
    GroupBoxView(TGroupBox& box, HWND parent)
        : KindView(box, MakeChildWindow(WC_BUTTONW, BS_GROUPBOX, WS_EX_CONTROLPARENT, parent)) {}

protected:
    void Refresh() override { ShowText(Handle(), DisplayText(control().Caption())); }
    bool Message(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
        return FillBackground(*this, message, wParam, result);
    }
};

// A raised panel with its caption in the middle, beneath whatever lies on it.
class PanelView : public KindView<TPanel> {
public:
    PanelView(TPanel& panel, HWND parent)
        : KindView(panel, MakeChildWindow(kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent)) {}

protected:
    void Refresh() override { InvalidateRect(Handle(), nullptr, TRUE); }
    bool Message(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
        if (FillBackground(*this, message, wParam, result)) return true;
        if (message != WM_PAINT) return false;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Handle(), &paint);
        RECT area;
        GetClientRect(Handle(), &area);
        DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
        const std::wstring caption = DisplayText(control().Caption());
        if (!caption.empty()) {
            HGDIOBJ old = SelectObject(dc, Font());
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, ColorOf(control().Font.Color));
            DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &area,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, old);
        }
        EndPaint(Handle(), &paint);
        result = 0;
        return true;
    }
};

// The status line. Handlers set it while they run without giving control back to the message
// loop (a long load reports its progress), so each text is painted at once.
class StatusBarView : public KindView<TStatusBar> {
public:
    StatusBarView(TStatusBar& bar, HWND parent)
        : KindView(bar,
                   MakeChildWindow(STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0, parent)) {
        // The form's bar has no panels; its one line is the simple text.
        SendMessageW(Handle(), SB_SIMPLE, TRUE, 0);
    }

protected:
    void Refresh() override {
        const std::wstring text = DisplayText(control().SimpleText());
        SendMessageW(Handle(), SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(text.c_str()));
        UpdateWindow(Handle());
    }
};

template <class View, class Kind, class... Extra>
std::unique_ptr<ControlView> TryMake(TControl& control, HWND parent, Extra... extra) {
    auto* kind = dynamic_cast<Kind*>(&control);
    return kind != nullptr ? std::make_unique<View>(*kind, parent, extra...) : nullptr;
}

// A memo with scroll bars does not wrap its lines; a read-only one takes no input.
DWORD MemoStyle(const TControl& control) {
    DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    const auto* memo = dynamic_cast<const TMemo*>(&control);
    if (memo == nullptr) return style;
    if (memo->ReadOnly) style |= ES_READONLY;
    if (memo->ScrollBars == TScrollStyle::ssBoth) style |= WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL;
    return style;
}

}  // namespace

std::unique_ptr<ControlView> MakeControlView(TControl& control, HWND parent) {
    std::unique_ptr<ControlView> view;
    // Derived kinds before their bases: a rich-text box is a memo, a radio group a group box.
    if (!view) view = TryMake<LabelView, TLabel>(control, parent);
    if (!view) view = TryMake<ButtonView, TButton>(control, parent);
    if (!view) view = TryMake<EditView<TEdit>, TEdit>(control, parent, DWORD{ES_AUTOHSCROLL});
    if (!view) view = TryMake<RichEditView, TRichEdit>(control, parent);
    if (!view) view = TryMake<EditView<TMemo>, TMemo>(control, parent, MemoStyle(control));
    if (!view) view = TryMake<RadioButtonView, TRadioButton>(control, parent);
    if (!view) view = TryMake<CheckBoxView, TCheckBox>(control, parent);
    if (!view) view = TryMake<GroupBoxView, TGroupBox>(control, parent);
    if (!view) view = TryMake<PanelView, TPanel>(control, parent);
    if (!view) view = TryMake<StatusBarView, TStatusBar>(control, parent);
    if (!view) view = MakeTreeView(control, parent);
    if (!view) throw Exception("No view for the control " + control.Name);
    return view;
}
