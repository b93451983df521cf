#include "forms/Controls.h"

void TControl::Changed() {
    if (observer_ != nullptr) observer_->ControlChanged(*this);
}

TControl::~TControl() { LeaveParent(); }

TWinControl::~TWinControl() {
    for (TControl* control : controls_) control->parent_ = nullptr;
}

void TControl::LeaveParent() {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->controls_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (*it == this) {
            siblings.erase(it);
            break;
        }
    }
    parent_ = nullptr;
}

void TControl::SetParent(TWinControl* AParent) {
    if (parent_ == AParent) return;
    LeaveParent();
    parent_ = AParent;
    if (parent_ != nullptr) parent_->controls_.push_back(this);
    Changed();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    bounds_ = {ALeft, ATop, AWidth, AHeight};
    Changed();
}

void TControl::SetCaption(const std::string& value) {
    if (caption_ == value) return;
    caption_ = value;
    Changed();
}

void TControl::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    Changed();
}

void TControl::SetVisible(bool value) {
    if (visible_ == value) return;
    visible_ = value;
    Changed();
}

void TButton::Click() {
    if (OnClick) OnClick(this);
}

const std::vector<std::string>& TMemo::Lines() const {
    if (make_) {
        const std::function<std::vector<std::string>()> make = std::move(make_);
        make_ = nullptr;
        lines_ = make();
    }
    return lines_;
}

void TMemo::SetLines(std::vector<std::string> lines) {
    make_ = nullptr;
    lines_ = std::move(lines);
    Changed();
}

void TMemo::SetLinesWhenRead(std::function<std::vector<std::string>()> make) {
    lines_.clear();
    make_ = std::move(make);
    Changed();
}

void TRadioButton::SetChecked(bool value) {
    if (checked_ == value) return;
    checked_ = value;
    if (checked_ && Parent() != nullptr) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
            if (sibling != nullptr && sibling != this) sibling->SetChecked(false);
        }
    }
    Changed();
}

void TCheckBox::SetChecked(bool value) {
    if (checked_ == value) return;
    checked_ = value;
    Changed();
}

void TCheckBox::Click() {
    SetChecked(!checked_);
    if (OnClick) OnClick(this);
}

void TStatusBar::SetSimpleText(const std::string& text) {
    simpleText_ = text;
    Changed();  // announced even when unchanged: each message is shown as it is set
}
