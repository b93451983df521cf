// The main window: its controls, the state its handlers share, and the handlers themselves.
// The layout is built in Unit1Layout.cpp; each handler and loader is defined in the folder of the
// subsystem it belongs to (plugin/, inspect/, merge/).
#pragma once

#include "app/FormOutcome.h"
#include "forms/ComCtrls.h"
#include "forms/Controls.h"
#include "forms/Dialogs.h"
#include "forms/Forms.h"
#include "forms/Menus.h"
#include "formids/GameReadyReport.h"
#include "formids/LoadOrder.h"
#include "plugin/Iobject.h"
#include "plugin/RecordStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LoaderWalk;
class TMergeReportForm;

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);

    // Directly on the window, in creation order.
    TLabel* Label1;
    TLabel* Label8;
    TLabel* Label9;
    TButton* BopenFileA;
    TTreeView* TreeView1;  // the file browser
    TPanel* Panel1;        // the detail panel
    TStatusBar* StatusBar1;
    TOpenDialog* OpenFileDia;
    TSaveDialog* SaveDialog1;
    TOpenDialog* KeepMapDialog;
    // On Panel1.
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TMemo* HEX;
    TEdit* NAME_TXT;
    TEdit* SIZE_TXT;
    TEdit* OFFSET_TXT;
    TEdit* EDITORID_TXT;
    TPanel* MergePanel;  // the merge page, covering the detail controls
    // On MergePanel.
    TLabel* label;
    TLabel* Label7;
    TRadioGroup* RadioGroup1;
    TRadioButton* FT_MasterButton;
    TRadioButton* FT_PluginButton;
    TTreeView* TreeView2;  // the merge list
    TGroupBox* GroupBox1;
    TButton* Button1;
    TCheckBox* GameReadyBox;  // asks for the game-ready merge; unchecked, "Merge" is the plain one
    TButton* KeepMapButton;   // chooses an earlier merge's map; enabled while GameReadyBox is checked
    TLabel* KeptMapLabel;     // the file name of the map chosen, empty when none
    // On GroupBox1.
    TRichEdit* RichEdit1;
    // behaviour.md "Many files at once": the file browser's menu of a file node.
    TPopupMenu* FileNodeMenu;
    TMenuItem* AddEveryGroupItem;  // "Add every group to the merge list"

    // Event handlers.
    void BopenFileAClick(TObject* Sender);
    void TreeView1Click(TObject* Sender);
    void TreeView2DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void TreeView2DragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void TreeView2Click(TObject* Sender);
    void TreeView2KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void Button1Click(TObject* Sender);
    void TreeView1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FileNodeMenuPopup(TObject* Sender);
    void AddEveryGroupItemClick(TObject* Sender);
    void GameReadyBoxClick(TObject* Sender);
    void KeepMapButtonClick(TObject* Sender);

    // What a drop of group, a node of the file browser, onto the merge list does.
    void DropOnMergeList(TTreeNode* group);
    // Drops each group node of a file node in turn; anything else than a file node adds nothing.
    void AddEveryGroup(TTreeNode* file);
    bool IsFileNode(const TTreeNode* node) const;
    // Shows the report of the game-ready merge into target in a window of its own.
    void ShowMergeReport(const std::string& target, bool withMap);

    // Loading.
    void LoadPluginFile();
    // Each takes the steps of the group the walk has just entered, to the group's end.
    void LoadTypedGroup(LoaderWalk& walk, const std::string& recordType);
    void LoadWorldspaceGroup(LoaderWalk& walk);

    // Shared state of the handlers, in this order, all zero at creation.
    std::string FileName;
    char TagBuf[100] = {};
    TTreeNode* FileNode = nullptr;
    TTreeNode* GroupNode = nullptr;
    TTreeNode* WorldNode = nullptr;
    TTreeNode* RecordNode = nullptr;
    TTreeNode* AddedNode = nullptr;
    std::string EditorIdBuf;  // the editor ID data read last, in a buffer of its own size
    IObj* CurObj = nullptr;
    IObj* ChildObj = nullptr;
    std::int32_t BytesLoaded = 0;
    std::int32_t GroupEnd = 0;
    std::int32_t LoadPercent = 0;
    double PercentPerByte = 0.0;
    double FileSize = 0.0;

    // What the last press of "Merge" did when it made a game-ready merge that completed; empty
    // after any other (behaviour.md "Game-ready merge"). Shared with the report window, whose text
    // is made from it when first read.
    std::shared_ptr<const GameReadyReport> GameReadyResult;
    // Whether a game-ready merge writes its merge map beside the merged file (OUTPUT.merge.json);
    // the command line's --no-map clears it.
    bool MergeMapWanted = true;
    // How the game-ready merge orders its sources: the game's order unless asked for the opening
    // one, by the plugins list named here, or else by one found beside the sources
    // (behaviour.md "Game-ready: load order").
    SourceOrder GameReadyOrder = SourceOrder::Game;
    std::optional<std::string> GameReadyLoadOrderFile;
    // The merge map of an earlier merge whose FormIDs the game-ready merge keeps; none when empty
    // (behaviour.md "Game-ready: keeping an earlier merge's FormIDs"). The command line's
    // --keep-map sets it, the window's "Keep the FormIDs of an earlier merge..." chooses it.
    std::string GameReadyKeptMap;

    // The file root nodes the loader added to the file browser, which never loses a node.
    std::vector<const TTreeNode*> FileRootNodes;
    // The browser's group nodes dropped on the merge list, in the order of the drops, so that the
    // game-ready merge takes a group in which the browser shows no record too (behaviour.md
    // "Game-ready: groups the browser shows empty").
    std::vector<const TTreeNode*> DroppedGroupNodes;
    // The report window of the last game-ready merge, made by the first one (owned by the
    // application); nullptr before.
    TMergeReportForm* MergeReportForm = nullptr;

    // Owner of every record object the loaders and the writer make.
    RecordStore Records;

    // What the last "Open File" or "Merge" came to (None when its dialog was cancelled), for the
    // code that drives the window; its message is what the status line shows.
    FormOutcome LastOutcome;
    void ShowOutcome(FormOutcome outcome) {
        StatusBar1->SetSimpleText(outcome.message);
        LastOutcome = std::move(outcome);
    }

private:
    void CreateControls();
};

extern TForm1* Form1;
