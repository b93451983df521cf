#include "app/Unit1.h"

void TForm1::BopenFileAClick(TObject*) { LoadPluginFile(); }

void TForm1::LoadPluginFile() {}
