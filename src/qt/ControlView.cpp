#include "qt/ControlView.h"

#include "qt/Appearance.h"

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
    Place();
    widget_->setEnabled(control_.Enabled());
    Refresh();
    widget_->setVisible(control_.Visible());
}

void ControlView::Place() {
    const TRect bounds = control_.Bounds();
    widget_->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

void ControlView::Style() {
    if (!control_.ParentFont) widget_->setFont(FontOf(control_.Font));
    ApplyBackground(*widget_, control_.Color);
}
