#include "qt/ControlView.h"

#include "qt/Appearance.h"

#include <QRect>
#include <QWidget>

ControlView::ControlView(TControl& control, QWidget* widget) : control_(control), widget_(widget) {
    widget_->setObjectName(QString::fromStdString(control.Name));
}

ControlView::~ControlView() {
    if (control_.Observer() == this) control_.SetObserver(nullptr);
}

void ControlView::Attach() {
    Style();
    ControlChanged(control_);
    control_.SetObserver(this);
}

void ControlView::ControlChanged(TControl&) {
    Refresh();
    Place();
    widget_->setEnabled(control_.Enabled());
    widget_->setVisible(control_.Visible());
}

void ControlView::Place() {
    const TRect bounds = control_.Bounds();
    widget_->setGeometry(QRect(QPoint(bounds.Left, bounds.Top), FittedSize(QSize(bounds.Width, bounds.Height))));
}

namespace {
// The control's own font, or its parent's where it takes the parent's, up to the form.
const TFont& EffectiveFont(const TControl& control) {
    const TControl* at = &control;
    while (at->ParentFont && at->Parent() != nullptr) at = at->Parent();
    return at->Font;
}
}  // namespace

// Every widget gets its font set, not passed down by Qt: a styled group box does not pass its
// font on to what lies in it.
void ControlView::Style() {
    widget_->setFont(FontOf(EffectiveFont(control_)));
    if (!control_.TabStop) widget_->setFocusPolicy(Qt::FocusPolicy(widget_->focusPolicy() & ~Qt::TabFocus));
    ApplyBackground(*widget_, control_.Color);
}
