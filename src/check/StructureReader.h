// The structural reader: walks every record and group of an Oblivion file held in memory, at every
// depth, checking each header against the one that holds it, and stops at the first place where
// the layout breaks. It never reads outside the buffer, never loops without advancing, and keeps
// one fixed-size entry per header it has read, so its memory follows the input's size and never a
// size field's value.
#pragma once

#include "format/ByteSpan.h"
#include "check/PluginStructure.h"

// bytes must outlive the result: its text fields point into them.
PluginStructure ReadStructure(ByteSpan bytes);
