// The report window of a game-ready merge: the report as read-only text, and a row of buttons
// under it. The buttons are one table (MergeReportButtons in MergeReport.cpp): a further button
// is one row there and its handler.
#pragma once

#include "forms/Dialogs.h"
#include "forms/Forms.h"

#include <string>
#include <vector>

class TMergeReportForm : public TForm {
public:
    explicit TMergeReportForm(TComponent* AOwner);

    TMemo* ReportText;
    TLabel* SaveResult;  // what the last "Save report..." or "Retarget a plugin..." came to
    std::vector<TButton*> Buttons;  // in the table's order
    TSaveDialog* SaveReportDialog;
    // "Retarget a plugin...": the plugin that named merged sources, then the file to write.
    TOpenDialog* RetargetOpenDialog;
    TSaveDialog* RetargetSaveDialog;

    // The button of that name ("SaveReportButton", "CloseButton"); nullptr if there is none.
    TButton* Button(const std::string& name) const;

    // Shows the report of the merge into target, whose map is mapPath (empty when none was
    // written), as the text lines, bringing the window up.
    void ShowReport(const std::string& target, const std::string& mapPath, std::vector<std::string> lines);

    // Handlers of the buttons.
    void SaveReportClick(TObject* Sender);  // in merge/, which writes files
    void RetargetClick(TObject* Sender);    // in merge/ too; enabled only with a merge map
    void CloseClick(TObject* Sender);

    // The merge the window tells of, for the buttons' handlers (the report itself stays with the
    // main window, the map beside the merged file).
    std::string Target;   // the merged file
    std::string MapPath;  // its merge map, or empty
};
