#include "app/Unit1.h"

void TForm1::TreeView2DragOver(TObject*, TObject*, int, int, TDragState, bool&) {}
void TForm1::TreeView2DragDrop(TObject*, TObject*, int, int) {}
void TForm1::TreeView2Click(TObject*) {}
void TForm1::TreeView2KeyDown(TObject*, Word&, TShiftState) {}
