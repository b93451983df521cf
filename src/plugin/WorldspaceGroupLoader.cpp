#include "app/Unit1.h"
#include "plugin/PluginStream.h"

void TForm1::LoadWorldspaceGroup(PluginStream&, std::int32_t) {}
