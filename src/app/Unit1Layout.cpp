// The main window's layout, control by control in creation order, and the wiring of its events.
#include "app/ControlFactory.h"
#include "app/Unit1.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form1";
    SetCaption("Zendrakos's - Oblivion File Torvex v 0.1");
    BorderStyle = TFormBorderStyle::bsDialog;
    ClientWidth = 705;
    ClientHeight = 595;
    SetBounds(240, 244, 705, 595);
    Color = TColor::clBtnFace;
    CreateControls();
}

void TForm1::CreateControls() {
    Label1 = PlaceControl<TLabel>(this, this, "Label1", {496, 8, 201, 13}, "Zendrakos's - Oblivion Halvorine v. 0.1");
    Label8 = PlaceControl<TLabel>(this, this, "Label8", {8, 32, 57, 13}, "File Browser");
    Label9 = PlaceControl<TLabel>(this, this, "Label9", {528, 24, 165, 24}, "torvex.example.org");
    Label9->Font = OwnFont(19);
    Label9->ParentFont = false;
    BopenFileA = PlaceControl<TButton>(this, this, "BopenFileA", {8, 8, 97, 17}, "Open File", 0);
    TreeView1 = PlaceControl<TTreeView>(this, this, "TreeView1", {8, 48, 241, 521}, "", 1);
    TreeView1->DragMode = TDragMode::dmAutomatic;
    TreeView1->ReadOnly = true;
    TreeView1->Indent = 19;
    Panel1 = PlaceControl<TPanel>(this, this, "Panel1", {256, 48, 441, 521}, "Panel1", 2);
    StatusBar1 = PlaceControl<TStatusBar>(this, this, "StatusBar1", {0, 574, 705, 21});
    StatusBar1->SimplePanel = false;

    OpenFileDia = new TOpenDialog(this);
    OpenFileDia->Name = "OpenFileDia";
    OpenFileDia->Title = "Open File";
    OpenFileDia->Filter = "Oblivion Plugins|*.esp|Oblivion Master Files|*.esm";
    OpenFileDia->FilterIndex = 1;
    OpenFileDia->DefaultExt = ".esm";
    OpenFileDia->InitialDir = "C:\\";
    OpenFileDia->MultiSelect = true;  // behaviour.md "Many files at once"
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Name = "SaveDialog1";
    // behaviour.md "Game-ready: keeping an earlier merge's FormIDs, in the window".
    KeepMapDialog = new TOpenDialog(this);
    KeepMapDialog->Name = "KeepMapDialog";
    KeepMapDialog->Title = "Keep the FormIDs of an earlier merge (Cancel keeps none)";
    KeepMapDialog->Filter = "Merge maps (*.merge.json)|*.merge.json|All files (*.*)|*.*";

    Label2 = PlaceControl<TLabel>(this, Panel1, "Label2", {16, 256, 44, 13}, "HexCode");
    Label3 = PlaceControl<TLabel>(this, Panel1, "Label3", {16, 24, 44, 13}, "Editor ID:");
    Label4 = PlaceControl<TLabel>(this, Panel1, "Label4", {16, 48, 31, 13}, "Name:");
    Label5 = PlaceControl<TLabel>(this, Panel1, "Label5", {16, 504, 23, 13}, "Size:");
    Label6 = PlaceControl<TLabel>(this, Panel1, "Label6", {128, 504, 31, 13}, "Offset:");
    HEX = PlaceControl<TMemo>(this, Panel1, "HEX", {16, 272, 409, 217}, "", 0);
    HEX->SetLines({"Memo1"});
    HEX->Color = TColor::clWindow;
    NAME_TXT = PlaceControl<TEdit>(this, Panel1, "NAME_TXT", {64, 48, 121, 21}, "", 1);
    SIZE_TXT = PlaceControl<TEdit>(this, Panel1, "SIZE_TXT", {48, 504, 65, 21}, "", 2);
    SIZE_TXT->SetEnabled(false);
    OFFSET_TXT = PlaceControl<TEdit>(this, Panel1, "OFFSET_TXT", {168, 504, 65, 21}, "", 3);
    OFFSET_TXT->SetEnabled(false);
    EDITORID_TXT = PlaceControl<TEdit>(this, Panel1, "EDITORID_TXT", {64, 24, 121, 21}, "", 4);
    for (TEdit* edit : {NAME_TXT, SIZE_TXT, OFFSET_TXT, EDITORID_TXT}) edit->Color = TColor::clWindow;
    MergePanel = PlaceControl<TPanel>(this, Panel1, "MergePanel", {0, 0, 441, 521}, "", 5);

    label = PlaceControl<TLabel>(this, MergePanel, "label", {16, 464, 166, 13},
                                 "Just, drag'n'drop... It's so simple... :)");
    Label7 = PlaceControl<TLabel>(this, MergePanel, "Label7", {16, 16, 170, 29}, "File Merging...");
    Label7->Font = OwnFont(24, TFontStyle::Bold);
    Label7->ParentFont = false;
    RadioGroup1 = PlaceControl<TRadioGroup>(this, MergePanel, "RadioGroup1", {16, 48, 145, 65}, "FileTyp", 0);
    FT_MasterButton =
        PlaceControl<TRadioButton>(this, MergePanel, "FT_MasterButton", {32, 64, 89, 17}, "Master (*.esm)", 1);
    FT_MasterButton->TabStop = false;  // of a group of radio buttons only the checked one is a tab stop
    FT_PluginButton =
        PlaceControl<TRadioButton>(this, MergePanel, "FT_PluginButton", {32, 88, 113, 17}, "Plugin (*.esp)", 2);
    FT_PluginButton->SetChecked(true);
    TreeView2 = PlaceControl<TTreeView>(this, MergePanel, "TreeView2", {16, 120, 409, 337}, "", 3);
    TreeView2->ReadOnly = true;
    TreeView2->Indent = 19;
    TreeView2->DragMode = TDragMode::dmManual;
    GroupBox1 = PlaceControl<TGroupBox>(this, MergePanel, "GroupBox1", {168, 48, 257, 65}, "Help", 4);
    Button1 = PlaceControl<TButton>(this, MergePanel, "Button1", {352, 480, 65, 25}, "Merge", 5);
    // behaviour.md "Game-ready merge": the box that asks for it, made after every described control.
    GameReadyBox = PlaceControl<TCheckBox>(this, MergePanel, "GameReadyBox", {16, 484, 321, 17},
                                           "Game-ready (keep masters, fix FormIDs)", 6);
    // Under the box it serves, indented as its part, and usable only while it is checked.
    KeepMapButton = PlaceControl<TButton>(this, MergePanel, "KeepMapButton", {32, 502, 209, 17},
                                          "Keep the FormIDs of an earlier merge...", 7);
    KeepMapButton->SetEnabled(false);
    KeptMapLabel = PlaceControl<TLabel>(this, MergePanel, "KeptMapLabel", {248, 506, 177, 13}, "");
    KeptMapLabel->SetEnabled(false);

    RichEdit1 = PlaceControl<TRichEdit>(this, GroupBox1, "RichEdit1", {8, 16, 241, 41});
    RichEdit1->BorderVisible = false;
    RichEdit1->Color = TColor::clMenuBar;
    RichEdit1->SetEnabled(false);
    RichEdit1->SetLines({"In this version it's just possible to merge groups ",
                         "into a new file. Be sure you use different ID- ", "Names for your objects!!"});

    FileNodeMenu = new TPopupMenu(this);
    FileNodeMenu->Name = "FileNodeMenu";
    AddEveryGroupItem = FileNodeMenu->Add("AddEveryGroupItem", "Add every group to the merge list");
    TreeView1->PopupMenu = FileNodeMenu;

    BopenFileA->OnClick = [this](TObject* sender) { BopenFileAClick(sender); };
    TreeView1->OnKeyDown = [this](TObject* sender, Word& key, TShiftState shift) {
        TreeView1KeyDown(sender, key, shift);
    };
    FileNodeMenu->OnPopup = [this](TObject* sender) { FileNodeMenuPopup(sender); };
    AddEveryGroupItem->OnClick = [this](TObject* sender) { AddEveryGroupItemClick(sender); };
    TreeView1->OnClick = [this](TObject* sender) { TreeView1Click(sender); };
    TreeView2->OnClick = [this](TObject* sender) { TreeView2Click(sender); };
    TreeView2->OnDragOver = [this](TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept) {
        TreeView2DragOver(sender, source, x, y, state, accept);
    };
    TreeView2->OnDragDrop = [this](TObject* sender, TObject* source, int x, int y) {
        TreeView2DragDrop(sender, source, x, y);
    };
    TreeView2->OnKeyDown = [this](TObject* sender, Word& key, TShiftState shift) {
        TreeView2KeyDown(sender, key, shift);
    };
    Button1->OnClick = [this](TObject* sender) { Button1Click(sender); };
    GameReadyBox->OnClick = [this](TObject* sender) { GameReadyBoxClick(sender); };
    KeepMapButton->OnClick = [this](TObject* sender) { KeepMapButtonClick(sender); };
}
