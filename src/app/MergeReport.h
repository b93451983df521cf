// The report window of a game-ready merge: the report as read-only text, and a row of buttons
// under it. The buttons are one table (MergeReportButtons in MergeReport.cpp): a further button
// is one row there and its handler.
#pragma once

#include "forms/Dialogs.h"
#include "forms/Forms.h"

#include <functional>
#include <string>
#include <vector>

class TMergeReportForm : public TForm {
public:
    explicit TMergeReportForm(TComponent* AOwner);

    TMemo* ReportText;
    // What the last of "Copy voice files...", "Retarget a plugin..." and "Save report..." came to,
    // in one line that the box wraps; no line before any.
    TMemo* SaveResult;
    std::vector<TButton*> Buttons;  // in the table's order
    TSaveDialog* SaveReportDialog;
    // "Retarget a plugin...": the plugin that named merged sources, then the file to write.
    TOpenDialog* RetargetOpenDialog;
    TSaveDialog* RetargetSaveDialog;
    // "Copy voice files...": a file in the game's Data folder names the folder.
    TOpenDialog* DataFolderDialog;

    // The button of that name ("CopyVoiceFilesButton", "SaveReportButton", "CloseButton"); nullptr
    // if there is none.
    TButton* Button(const std::string& name) const;

    // Shows the report of the merge into target, whose map is mapPath (empty when none was
    // written), as the text lines that makeLines makes when the text is first read, bringing the
    // window up.
    void ShowReport(const std::string& target, const std::string& mapPath,
                    std::function<std::vector<std::string>()> makeLines);

    // Handlers of the buttons.
    void CopyVoiceFilesClick(TObject* Sender);  // in merge/, which writes files
    void SaveReportClick(TObject* Sender);      // in merge/ too
    void RetargetClick(TObject* Sender);        // in merge/ too; enabled only with a merge map
    void CloseClick(TObject* Sender);

    // The merge the window tells of, for the buttons' handlers (the report itself stays with the
    // main window, the map beside the merged file).
    std::string Target;   // the merged file
    std::string MapPath;  // its merge map, or empty
};
