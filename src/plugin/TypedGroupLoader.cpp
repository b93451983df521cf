#include "app/Unit1.h"
#include "plugin/PluginStream.h"

void TForm1::LoadTypedGroup(PluginStream&, const std::string&, std::int32_t) {}
