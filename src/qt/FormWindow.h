// A real window for a form: a top-level widget with a view for every control on the form, built
// by walking the form's controls. The window must go before its form does.
#pragma once

#include "forms/Forms.h"
#include "qt/ControlView.h"

#include <QWidget>

#include <memory>
#include <vector>

class FormWindow {
public:
    explicit FormWindow(TForm& form);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    QWidget* Window() const { return window_.get(); }

private:
    // Makes the views of parent's controls inside container. Windowed controls stack in creation
    // order, a later one above an earlier one; labels are painted on their parent beneath every
    // windowed sibling.
    void Build(const TWinControl& parent, QWidget* container);

    std::vector<std::unique_ptr<ControlView>> views_;  // detached after the widgets are gone
    std::unique_ptr<QWidget> window_;
};
