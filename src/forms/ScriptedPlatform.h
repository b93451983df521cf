// A platform without a screen: dialogs are answered from a script, the message loop runs an
// optional routine and returns, and error boxes are recorded. Serves the command line and the
// tests; what the message loop found (which forms exist, which are shown) is kept for a look
// after the application has gone.
#pragma once

#include "forms/Dialogs.h"
#include "forms/Forms.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ScriptedPlatform : public TPlatform {
public:
    // The next dialog is confirmed with this path, or cancelled with std::nullopt. A dialog asked
    // when the script is empty is cancelled.
    void Answer(std::optional<std::string> path) {
        answers_.push_back(path ? std::optional(std::vector<std::string>{*path}) : std::nullopt);
    }
    // The next dialog, an open dialog that takes several files, is confirmed with these paths.
    void AnswerFiles(std::vector<std::string> paths) { answers_.push_back(std::move(paths)); }
    // Drops the answers no dialog has taken.
    void ForgetAnswers() { answers_.clear(); }

    struct AskedDialog {
        bool Save;
        std::string Filter, DefaultExt, InitialDir, Title;
        int FilterIndex = 1;
        bool MultiSelect = false;
    };
    const std::vector<AskedDialog>& Asked() const { return asked_; }
    const std::vector<std::string>& Exceptions() const { return exceptions_; }

    // What one Run found: the application's forms in creation order, and whether each was shown.
    struct SeenForm {
        std::string Name;
        bool Visible;
        bool Main;
    };
    const std::vector<std::vector<SeenForm>>& Runs() const { return runs_; }

    // Runs inside the message loop, after the forms have been recorded: the place to drive the
    // main form as a user would. An exception it throws leaves Run, as one from a handler would.
    std::function<void(TApplication&)> WhileRunning;

    void Run(TApplication& app) override;
    bool ExecuteDialog(TCommonDialog& dialog) override;
    void ShowException(const std::string& message) override { exceptions_.push_back(message); }

private:
    std::deque<std::optional<std::vector<std::string>>> answers_;
    std::vector<AskedDialog> asked_;
    std::vector<std::string> exceptions_;
    std::vector<std::vector<SeenForm>> runs_;
};
