// The platform of the Windows window: the forms as native windows, the Windows message loop, the
// common file dialogs and the message box.
#pragma once

#include "forms/Forms.h"

#include <memory>
#include <vector>

class FormWindow;

class Win32Platform : public TPlatform {
public:
    Win32Platform();  // loads the common controls the views use
    ~Win32Platform() override;
    // Makes a window for every form of app (each shown or hidden as its form is) and runs the
    // message loop until the main window is closed. The windows are gone before it returns.
    void Run(TApplication& app) override;
    bool ExecuteDialog(TCommonDialog& dialog) override;
    void ShowException(const std::string& message) override;
    // While Run runs, a form made on demand gets its window.
    void FormCreated(TForm& form) override;

private:
    bool running_ = false;
    std::vector<std::unique_ptr<FormWindow>> windows_;
};
