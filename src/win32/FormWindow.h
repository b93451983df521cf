// A real window for a form: a top-level window with a view for every control on the form, built
// by walking the form's controls. The window must go before its form does.
#pragma once

#include "forms/Forms.h"
#include "win32/Appearance.h"
#include "win32/ControlView.h"

#include <memory>
#include <string>
#include <vector>

class FormWindow {
public:
    explicit FormWindow(TForm& form);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND Handle() const { return handle_; }
    // The window of the form's control of that name (the form's own for its name); nullptr if none.
    HWND Find(const std::string& name) const;
    UINT Dpi() const;
    FontCache& Fonts() { return fonts_; }
    // After a move to a screen of another density: every control's font and bounds anew.
    void Rescale();
    // The Tab key (backwards with Shift): the keyboard goes to the next control in tab order.
    void MoveFocus(bool backwards);

private:
    // Makes the views of parent's controls inside container. Windowed controls stack in creation
    // order, a later one above an earlier one; labels lie beneath every windowed sibling.
    void Build(const TWinControl& parent, HWND container);

    FontCache fonts_;
    std::vector<std::unique_ptr<ControlView>> views_;  // the form's own first
    HWND handle_ = nullptr;
};
