#include "app/MergeReport.h"

#include "app/ControlFactory.h"

namespace {
constexpr int kClientWidth = 600;
constexpr int kClientHeight = 440;
constexpr int kMargin = 8;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = kClientHeight - kMargin - kButtonHeight;
// Room for three wrapped lines: a retarget's counts or a failure with its path take more than
// one line of the window's width.
constexpr int kResultHeight = 3 * 13 + 4;
constexpr int kResultTop = kButtonTop - kMargin - kResultHeight;

struct MergeReportButton {
    const char* name;
    const char* caption;
    int width;
    void (TMergeReportForm::*click)(TObject*);
};
// Left to right, the row ending at the window's right margin.
constexpr MergeReportButton MergeReportButtons[] = {
    {"CopyVoiceFilesButton", "Copy voice files...", 120, &TMergeReportForm::CopyVoiceFilesClick},
    {"RetargetButton", "Retarget a plugin...", 121, &TMergeReportForm::RetargetClick},
    {"SaveReportButton", "Save report...", 97, &TMergeReportForm::SaveReportClick},
    {"CloseButton", "Close", 75, &TMergeReportForm::CloseClick},
};
}  // namespace

TMergeReportForm::TMergeReportForm(TComponent* AOwner) : TForm(AOwner) {
    Name = "MergeReportForm";
    SetCaption("Game-ready merge report");
    BorderStyle = TFormBorderStyle::bsDialog;
    ClientWidth = kClientWidth;
    ClientHeight = kClientHeight;
    SetBounds(280, 200, kClientWidth, kClientHeight);
    Color = TColor::clBtnFace;

    ReportText = PlaceControl<TMemo>(this, this, "ReportText",
                                     {kMargin, kMargin, kClientWidth - 2 * kMargin, kResultTop - 2 * kMargin}, "", 0);
    ReportText->ReadOnly = true;
    ReportText->ScrollBars = TScrollStyle::ssBoth;
    ReportText->Color = TColor::clWindow;

    // A box without scroll bars wraps its lines, so that the whole of a long result is read.
    SaveResult = PlaceControl<TMemo>(this, this, "SaveResult",
                                     {kMargin, kResultTop, kClientWidth - 2 * kMargin, kResultHeight});
    SaveResult->ReadOnly = true;

    int left = kClientWidth - kMargin;
    for (const MergeReportButton& row : MergeReportButtons) left -= row.width + kMargin;
    left += kMargin;
    int tabOrder = 1;
    for (const MergeReportButton& row : MergeReportButtons) {
        TButton* button =
            PlaceControl<TButton>(this, this, row.name, {left, kButtonTop, row.width, kButtonHeight}, row.caption, tabOrder++);
        button->OnClick = [this, click = row.click](TObject* sender) { (this->*click)(sender); };
        Buttons.push_back(button);
        left += row.width + kMargin;
    }

    SaveReportDialog = new TSaveDialog(this);
    SaveReportDialog->Name = "SaveReportDialog";
    SaveReportDialog->Title = "Save report";
    SaveReportDialog->Filter = "Text files (*.txt)|*.txt";
    SaveReportDialog->DefaultExt = ".txt";

    // behaviour.md "Retarget: in the report window".
    const char* const pluginFilter = "Plugin files (*.esp)|*.esp|Master files (*.esm)|*.esm|All files (*.*)|*.*";
    RetargetOpenDialog = new TOpenDialog(this);
    RetargetOpenDialog->Name = "RetargetOpenDialog";
    RetargetOpenDialog->Title = "Retarget a plugin onto the merged file";
    RetargetOpenDialog->Filter = pluginFilter;
    RetargetSaveDialog = new TSaveDialog(this);
    RetargetSaveDialog->Name = "RetargetSaveDialog";
    RetargetSaveDialog->Title = "Save the retargeted plugin";
    RetargetSaveDialog->Filter = pluginFilter;
    RetargetSaveDialog->DefaultExt = ".esp";

    DataFolderDialog = new TOpenDialog(this);
    DataFolderDialog->Name = "DataFolderDialog";
    DataFolderDialog->Title = "Copy voice files: choose a file in the game's Data folder";
    DataFolderDialog->Filter = "Masters, plugins and archives (*.esm;*.esp;*.bsa)|*.esm;*.esp;*.bsa|All files (*.*)|*.*";
}

TButton* TMergeReportForm::Button(const std::string& name) const {
    for (TButton* button : Buttons)
        if (button->Name == name) return button;
    return nullptr;
}

void TMergeReportForm::ShowReport(const std::string& target, const std::string& mapPath,
                                  std::function<std::vector<std::string>()> makeLines) {
    Target = target;
    MapPath = mapPath;
    ReportText->SetLinesWhenRead(std::move(makeLines));
    SaveResult->SetLines({});
    Button("RetargetButton")->SetEnabled(!mapPath.empty());  // it follows the map
    Button("CopyVoiceFilesButton")->SetEnabled(!mapPath.empty());  // so does it, and lists them there
    Show();
}

void TMergeReportForm::CloseClick(TObject*) { Hide(); }
