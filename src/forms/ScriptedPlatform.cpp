#include "forms/ScriptedPlatform.h"

void ScriptedPlatform::Run(TApplication& app) {
    std::vector<SeenForm> seen;
    for (TForm* form : app.Forms()) seen.push_back({form->Name, form->Visible(), form == app.MainForm()});
    runs_.push_back(std::move(seen));
    if (WhileRunning) WhileRunning(app);
}

bool ScriptedPlatform::ExecuteDialog(TCommonDialog& dialog) {
    asked_.push_back(
        {dialog.IsSave(), dialog.Filter, dialog.DefaultExt, dialog.InitialDir, dialog.Title, dialog.FilterIndex});
    if (answers_.empty()) return false;
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    if (!answer) return false;
    dialog.Files = {*answer};
    return true;
}
