// The platform of the real window: the forms as Qt windows, Qt's event loop, Qt file dialogs and
// message boxes. A QApplication must exist while it is used.
#pragma once

#include "forms/Forms.h"

#include <memory>
#include <vector>

class FormWindow;

class QtPlatform : public TPlatform {
public:
    QtPlatform();
    ~QtPlatform() override;

    // Makes a window for every form of app (each shown or hidden as its form is) and runs the
    // event loop until the main window is closed. The windows are gone before it returns.
    void Run(TApplication& app) override;
    bool ExecuteDialog(TCommonDialog& dialog) override;
    void ShowException(const std::string& message) override;
    // While Run runs, a form made on demand gets its window.
    void FormCreated(TForm& form) override;

private:
    bool running_ = false;
    std::vector<std::unique_ptr<FormWindow>> windows_;
};
