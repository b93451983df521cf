// The merge page's choice of an earlier merge whose FormIDs the game-ready merge keeps: the map
// chosen here is the one the command line's --keep-map names, and GameReadyMergeToFile reads it.
// behaviour.md "Game-ready: keeping an earlier merge's FormIDs, in the window".
#include "app/Unit1.h"
#include "platform/SystemFile.h"

void TForm1::GameReadyBoxClick(TObject*) {
    const bool gameReady = GameReadyBox->Checked();
    KeepMapButton->SetEnabled(gameReady);
    KeptMapLabel->SetEnabled(gameReady);
}

// A cancelled dialog keeps no earlier merge: choosing again and cancelling is how one is given up.
void TForm1::KeepMapButtonClick(TObject*) {
    const bool chosen = KeepMapDialog->Execute() && !KeepMapDialog->Files.empty();
    GameReadyKeptMap = chosen ? KeepMapDialog->Files.front() : std::string();
    KeptMapLabel->SetCaption(chosen ? PathToUtf8(PathFromUtf8(GameReadyKeptMap).filename()) : std::string());
}
