// The platform of the real window: the forms as Qt windows, Qt's event loop, Qt file dialogs and
// message boxes. A QApplication must exist while it is used.
#pragma once

#include "forms/Forms.h"

class QtPlatform : public TPlatform {
public:
    // Makes a window for every form of app (each shown or hidden as its form is) and runs the
    // event loop until the last shown window, the main one, is closed. The windows are gone
    // before it returns.
    void Run(TApplication& app) override;
    bool ExecuteDialog(TCommonDialog& dialog) override;
    void ShowException(const std::string& message) override;
};
