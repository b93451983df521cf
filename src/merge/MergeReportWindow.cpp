#include "merge/MergeReportWindow.h"

#include "app/MergeReport.h"
#include "app/Unit1.h"
#include "formids/MergeMapJson.h"
#include "merge/GameReadyReportText.h"
#include "merge/ReplacingFileWriter.h"
#include "merge/RetargetFile.h"

std::string SaveReportText(const std::vector<std::string>& lines, const std::string& path, OutputFiles& files) {
    std::string text;
    for (const std::string& line : lines) text.append(line).push_back('\n');
    ReplacingFileWriter out(files, path);
    const bool saved =
        out.Open() && out.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) && out.Commit();
    if (!saved) return "Report not saved: " + out.FailedPath() + ": " + out.Error();
    return "Report saved to " + path;
}

// behaviour.md "Game-ready: report window"
void TForm1::ShowMergeReport(const std::string& target, bool withMap) {
    if (!GameReadyResult) {
        if (MergeReportForm != nullptr) MergeReportForm->Hide();  // it would tell of another merge
        return;
    }
    if (Application == nullptr) return;
    if (MergeReportForm == nullptr) Application->CreateForm(MergeReportForm);
    const std::string mapPath = withMap ? MergeMapPathFor(target) : std::string();
    MergeReportForm->ShowReport(target, mapPath, GameReadyReportLines(*GameReadyResult, target, mapPath));
}

// behaviour.md "Retarget: in the report window".
void TMergeReportForm::RetargetClick(TObject*) {
    if (MapPath.empty() || !RetargetOpenDialog->Execute() || RetargetOpenDialog->Files.empty()) return;
    if (!RetargetSaveDialog->Execute() || RetargetSaveDialog->Files.empty()) return;
    OutputFiles files;
    const RetargetFileOutcome outcome = RetargetPluginFile(
        {MapPath, RetargetOpenDialog->Files.front(), RetargetSaveDialog->Files.front(), false}, files);
    SaveResult->SetCaption(RetargetStatus(outcome));
}

void TMergeReportForm::SaveReportClick(TObject*) {
    if (!SaveReportDialog->Execute() || SaveReportDialog->Files.empty()) return;
    OutputFiles files;
    SaveResult->SetCaption(SaveReportText(ReportText->Lines(), SaveReportDialog->Files.front(), files));
}
