#include "forms/ScriptedPlatform.h"

void ScriptedPlatform::Run(TApplication& app) {
    std::vector<SeenForm> seen;
    for (TForm* form : app.Forms()) seen.push_back({form->Name, form->Visible(), form == app.MainForm()});
    runs_.push_back(std::move(seen));
    if (WhileRunning) WhileRunning(app);
}

bool ScriptedPlatform::ExecuteDialog(TCommonDialog& dialog) {
    const auto* open = dynamic_cast<const TOpenDialog*>(&dialog);
    const bool several = open != nullptr && open->MultiSelect;
    asked_.push_back({dialog.IsSave(), dialog.Filter, dialog.DefaultExt, dialog.InitialDir, dialog.Title,
                      dialog.FilterIndex, several});
    if (answers_.empty()) return false;
    std::optional<std::vector<std::string>> answer = std::move(answers_.front());
    answers_.pop_front();
    if (!answer) return false;
    // A dialog that takes one file cannot answer with several: the script is wrong.
    if (answer->size() > 1 && !several) throw Exception("a dialog that takes one file was answered with several");
    dialog.Files = std::move(*answer);
    return true;
}
