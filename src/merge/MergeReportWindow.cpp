#include "merge/MergeReportWindow.h"

#include "app/MergeReport.h"
#include "app/Unit1.h"
#include "formids/MergeMapJson.h"
#include "merge/GameReadyReportText.h"
#include "merge/MergeVoiceFiles.h"
#include "merge/ReplacingFileWriter.h"
#include "merge/RetargetFile.h"
#include "messages/ErrorText.h"
#include "platform/SystemFile.h"

std::string SaveReportText(const std::vector<std::string>& lines, const std::string& path, OutputFiles& files) {
    std::string text;
    for (const std::string& line : lines) text.append(line).push_back('\n');
    ReplacingFileWriter out(files, path);
    const bool saved = out.Open() && out.Write(text) && out.Commit();
    if (!saved) return "Report not saved: " + ErrorText(out.Failure());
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
    MergeReportForm->ShowReport(target, mapPath, [report = GameReadyResult, target, mapPath] {
        return GameReadyReportLines(*report, target, mapPath);
    });
}

// behaviour.md "Retarget: in the report window".
void TMergeReportForm::RetargetClick(TObject*) {
    if (MapPath.empty() || !RetargetOpenDialog->Execute() || RetargetOpenDialog->Files.empty()) return;
    if (!RetargetSaveDialog->Execute() || RetargetSaveDialog->Files.empty()) return;
    OutputFiles files;
    const RetargetFileOutcome outcome = RetargetPluginFile(
        {MapPath, RetargetOpenDialog->Files.front(), RetargetSaveDialog->Files.front(), false}, files);
    std::vector<std::string> result{RetargetStatus(outcome)};
    for (std::string& warning : RetargetWarnings(outcome.report)) result.push_back(std::move(warning));
    SaveResult->SetLines(result);
}

void TMergeReportForm::SaveReportClick(TObject*) {
    if (!SaveReportDialog->Execute() || SaveReportDialog->Files.empty()) return;
    OutputFiles files;
    SaveResult->SetLines({SaveReportText(ReportText->Lines(), SaveReportDialog->Files.front(), files)});
}

// docs/behaviour.md: Voice files follow their dialogue.
void TMergeReportForm::CopyVoiceFilesClick(TObject*) {
    if (!DataFolderDialog->Execute() || DataFolderDialog->Files.empty()) return;
    const std::string data = PathToUtf8(PathFromUtf8(DataFolderDialog->Files.front()).parent_path());
    OutputFiles files;
    const VoiceResult result = PutMergeVoiceFiles(Target, data, files);  // enabled only with a map
    // The report says what came of it, so that "Save report..." keeps that too.
    std::vector<std::string> lines = ReportText->Lines();
    lines.push_back("");
    lines.push_back("Voice files from " + data + ":");
    for (const std::string& line : VoiceResultLines(result)) lines.push_back("  " + line);
    for (const std::string& problem : result.problems) lines.push_back("  problem: " + problem);
    ReportText->SetLines(std::move(lines));
    // Short, for the box under the report; the report holds the whole of it.
    using Status = MergeMap::VoiceFileStatus;
    std::string counts = "Voice files: " + std::to_string(result.Count(Status::Copied)) + " copied";
    if (result.Count(Status::Same) > 0) counts += ", " + std::to_string(result.Count(Status::Same)) + " there";
    if (result.Count(Status::Differs) > 0) counts += ", " + std::to_string(result.Count(Status::Differs)) + " left";
    if (!result.problems.empty()) counts += ", " + std::to_string(result.problems.size()) + " problems";
    SaveResult->SetLines({counts});
}
