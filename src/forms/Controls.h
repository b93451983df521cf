// Controls: geometry, caption or text, state, and the observer a view attaches to follow them.
#pragma once

#include "forms/Classes.h"

#include <functional>
#include <string>
#include <vector>

class TControl;
class TWinControl;

// A view that mirrors a control is told of every change it must follow (bounds, caption or text,
// enabled, visible, parent, lines, check state, status text, a tree's selection); it then re-reads
// the control's public state. The plain fields (Color, Font, TabOrder, ReadOnly, ...) are settings
// of the form's layout, made while the form is built and before any view attaches.
class TControlObserver {
public:
    virtual ~TControlObserver() = default;
    virtual void ControlChanged(TControl& control) = 0;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

struct TRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner) : TComponent(AOwner) {}
    ~TControl() override;  // leaves its parent's list of controls

    // Sets the parent and appends this control to the parent's controls (creation order).
    void SetParent(TWinControl* AParent);
    TWinControl* Parent() const { return parent_; }

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect Bounds() const { return bounds_; }
    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width; }
    int Height() const { return bounds_.Height; }

    // Caption of labels, buttons, panels and frames; Text of edit boxes. One field serves both.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    const std::string& Text() const { return caption_; }
    void SetText(const std::string& value) { SetCaption(value); }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);

    TColor Color = TColor::clBtnFace;
    TFont Font;
    bool ParentFont = true;  // false where the control has its own font
    int TabOrder = -1;       // -1: the control takes no part in tab order
    bool TabStop = false;

    // Whether the control is a window of its own (stacked by creation order) or painted on its
    // parent's surface beneath every windowed sibling (labels).
    virtual bool Windowed() const { return true; }

    void SetObserver(TControlObserver* observer) { observer_ = observer; }
    TControlObserver* Observer() const { return observer_; }

protected:
    void Changed();

private:
    friend class TWinControl;
    void LeaveParent();

    TWinControl* parent_ = nullptr;
    TRect bounds_;
    std::string caption_;
    bool enabled_ = true;
    bool visible_ = true;
    TControlObserver* observer_ = nullptr;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner) : TControl(AOwner) {}
    ~TWinControl() override;  // its controls are left without a parent
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<std::size_t>(index)); }

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};

class TLabel : public TControl {
public:
    using TControl::TControl;
    bool Windowed() const override { return false; }
};

class TButton : public TWinControl {
public:
    using TWinControl::TWinControl;
    TNotifyEvent OnClick;
    void Click();  // what a press of the button does: raise OnClick
};

class TEdit : public TWinControl {
public:
    using TWinControl::TWinControl;
};

// Multi-line text: the memo and the rich-text box.
class TMemo : public TWinControl {
public:
    using TWinControl::TWinControl;
    const std::vector<std::string>& Lines() const;
    void SetLines(std::vector<std::string> lines);
    // Lines that make makes when they are first read: a view showing the memo reads them as it is
    // told of the change, while a memo that nothing shows (the command line's) never makes them.
    void SetLinesWhenRead(std::function<std::vector<std::string>()> make);
    bool BorderVisible = true;
    bool ReadOnly = false;
    TScrollStyle ScrollBars = TScrollStyle::ssNone;

private:
    mutable std::vector<std::string> lines_;
    mutable std::function<std::vector<std::string>()> make_;  // set while the lines are not made
};

class TRichEdit : public TMemo {
public:
    using TMemo::TMemo;
};

// Checking a radio button unchecks every other radio button on the same parent.
class TRadioButton : public TWinControl {
public:
    using TWinControl::TWinControl;
    bool Checked() const { return checked_; }
    void SetChecked(bool value);

private:
    bool checked_ = false;
};

// A box the user checks and unchecks; each click flips Checked and then raises OnClick.
class TCheckBox : public TWinControl {
public:
    using TWinControl::TWinControl;
    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    TNotifyEvent OnClick;
    void Click();  // what a click on the box does

private:
    bool checked_ = false;
};

class TPanel : public TWinControl {
public:
    using TWinControl::TWinControl;
};

class TGroupBox : public TWinControl {
public:
    using TWinControl::TWinControl;
};

// A frame with a caption; items of its own are not used by this program.
class TRadioGroup : public TGroupBox {
public:
    using TGroupBox::TGroupBox;
};

// The status line: one simple text, each message replacing the last.
class TStatusBar : public TWinControl {
public:
    using TWinControl::TWinControl;
    const std::string& SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& text);
    bool SimplePanel = false;

private:
    std::string simpleText_;
};
