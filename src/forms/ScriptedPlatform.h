// A platform without a screen: dialogs are answered from a script, the message loop shows the main
// form and returns at once, and error boxes are recorded. Serves the command line and the tests.
#pragma once

#include "forms/Dialogs.h"
#include "forms/Forms.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

class ScriptedPlatform : public TPlatform {
public:
    // The next dialog is confirmed with this path, or cancelled with std::nullopt. A dialog asked
    // when the script is empty is cancelled.
    void Answer(std::optional<std::string> path) { answers_.push_back(std::move(path)); }

    struct AskedDialog {
        bool Save;
        std::string Filter, DefaultExt, InitialDir, Title;
    };
    const std::vector<AskedDialog>& Asked() const { return asked_; }
    const std::vector<std::string>& Exceptions() const { return exceptions_; }

    void Run(TApplication& app) override;
    bool ExecuteDialog(TCommonDialog& dialog) override;
    void ShowException(const std::string& message) override { exceptions_.push_back(message); }

private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<AskedDialog> asked_;
    std::vector<std::string> exceptions_;
};
