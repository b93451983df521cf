#include "forms/ScriptedPlatform.h"

void ScriptedPlatform::Run(TApplication& app) {
    if (app.MainForm() != nullptr) app.MainForm()->Show();
}

bool ScriptedPlatform::ExecuteDialog(TCommonDialog& dialog) {
    asked_.push_back({dialog.IsSave(), dialog.Filter, dialog.DefaultExt, dialog.InitialDir, dialog.Title});
    if (answers_.empty()) return false;
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    if (!answer) return false;
    dialog.Files = {*answer};
    return true;
}
