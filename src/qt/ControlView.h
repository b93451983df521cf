// A widget that mirrors one control of the form layer. The view attaches itself as the control's
// observer and re-reads the control's state whenever the control announces a change; events of
// the widget are forwarded to the control's events.
#pragma once

#include "forms/Controls.h"

#include <QSize>

#include <memory>

class QWidget;

class ControlView : public TControlObserver {
public:
    ControlView(TControl& control, QWidget* widget);
    ~ControlView() override;  // the control is left without an observer
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    // Sets the layout's font and colour, reads the control's state and starts following it.
    void Attach();
    void ControlChanged(TControl& control) final;

    TControl& Control() const { return control_; }
    QWidget* Widget() const { return widget_; }

protected:
    // Geometry: by default the control's bounds within its parent.
    virtual void Place();
    // The size the widget takes for the control's bounds: by default the bounds' own. Kinds whose
    // caption must be read whole grow to fit it (the layout was made for another font's widths).
    virtual QSize FittedSize(QSize bounds) const { return bounds; }
    // What this kind of control shows beyond geometry, enabled state and visibility.
    virtual void Refresh() {}
    // The part of the font and colour set up that differs by kind.
    virtual void Style();

private:
    TControl& control_;
    QWidget* widget_;
};

// A view of the right kind for control, its widget made a child of parent.
std::unique_ptr<ControlView> MakeControlView(TControl& control, QWidget* parent);
