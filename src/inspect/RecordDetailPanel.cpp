#include "app/Unit1.h"

void TForm1::TreeView1Click(TObject*) {}
