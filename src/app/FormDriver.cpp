#include "app/FormDriver.h"

#include "app/About.h"
#include "app/Startup.h"
#include "app/Unit3.h"

namespace {
// The forms of start-up, in its order; the main window is shown as the message loop shows it.
TForm1& StartedForms(TApplication& app) {
    CreateTorvexForms(app);
    app.Run();
    return *Form1;
}
}  // namespace

ScriptedProgram::ScriptedProgram() : driver_(app_, platform_, StartedForms(app_)) {}

ScriptedProgram::~ScriptedProgram() {
    Form1 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
}

FormOutcome FormDriver::Open(const std::string& path) {
    TTreeNodes& nodes = *form_.TreeView1->Items();
    const int first = nodes.TopCount();
    platform_.Answer(path);
    app_.HandleEvent([&] { form_.BopenFileA->Click(); });
    platform_.ForgetAnswers();
    openedPaths_.push_back(path);
    openedNodes_.push_back({first, nodes.TopCount()});
    return form_.LastOutcome;
}

FormOutcome FormDriver::OpenTogether(const std::vector<std::string>& paths) {
    platform_.AnswerFiles(paths);
    app_.HandleEvent([&] { form_.BopenFileA->Click(); });
    platform_.ForgetAnswers();
    return form_.LastOutcome;
}

bool FormDriver::OpenAll(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (Open(path).kind != FormOutcomeKind::Loaded) return false;
    return true;
}

std::vector<TTreeNode*> FormDriver::GroupNodes(std::size_t index) const {
    const TTreeNodes& nodes = *form_.TreeView1->Items();
    std::vector<TTreeNode*> groups;
    for (int i = openedNodes_.at(index).first; i < openedNodes_.at(index).end; ++i) {
        TTreeNode* top = nodes.TopItem(i);
        if (top->Text() != openedPaths_.at(index)) {
            groups.push_back(top);
            continue;
        }
        for (TTreeNode* group = top->GetFirstChild(); group != nullptr; group = group->GetNextSibling())
            groups.push_back(group);
    }
    return groups;
}

void FormDriver::Drop(TTreeNode* node) {
    TTreeView* browser = form_.TreeView1;
    TTreeView* mergeList = form_.TreeView2;
    browser->SetSelected(node);
    bool accept = false;
    if (mergeList->OnDragOver)
        app_.HandleEvent([&] { mergeList->OnDragOver(mergeList, browser, 0, 0, TDragState::dsDragMove, accept); });
    if (accept && mergeList->OnDragDrop) app_.HandleEvent([&] { mergeList->OnDragDrop(mergeList, browser, 0, 0); });
}

std::vector<std::string> FormDriver::ChooseFromMenu(TTreeView* tree, TTreeNode* node, const std::string& caption) {
    std::vector<std::string> captions;
    if (tree->PopupMenu == nullptr) return captions;
    std::vector<TMenuItem*> items;
    app_.HandleEvent([&] {
        tree->SetSelected(node);
        items = tree->PopupMenu->Popup();
    });
    for (TMenuItem* item : items) {
        captions.push_back(item->Caption);
        if (!caption.empty() && item->Caption == caption) app_.HandleEvent([item] { item->Click(); });
    }
    return captions;
}

void FormDriver::PressKey(TTreeView* tree, Word key) {
    if (tree->OnKeyDown) app_.HandleEvent([&] { tree->OnKeyDown(tree, key, 0); });
}

bool FormDriver::ChooseKeptMap(const std::optional<std::string>& path) {
    if (!form_.KeepMapButton->Enabled()) return false;
    platform_.Answer(path);
    app_.HandleEvent([&] { form_.KeepMapButton->Click(); });
    platform_.ForgetAnswers();
    return true;
}

FormOutcome FormDriver::Merge(bool master, const std::string& name, bool gameReady, bool mergeMap) {
    form_.MergeMapWanted = mergeMap;
    (master ? form_.FT_MasterButton : form_.FT_PluginButton)->SetChecked(true);
    if (form_.GameReadyBox->Checked() != gameReady) app_.HandleEvent([&] { form_.GameReadyBox->Click(); });
    platform_.Answer(name);
    app_.HandleEvent([&] { form_.Button1->Click(); });
    // "Merge" with nothing to merge asks nothing: its answer must not go to the next dialog.
    platform_.ForgetAnswers();
    return form_.LastOutcome;
}
