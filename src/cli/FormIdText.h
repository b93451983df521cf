// FormIDs as a modder reads them: eight hex digits, the first two the mod index, which is the
// position of a master in the file's list of masters, or the file's own when it equals their number.
#pragma once

#include "format/FormId.h"

#include <cstdint>
#include <string>

std::string FormIdText(std::uint32_t formId);      // "0001ABCD"
std::string ModIndexText(std::uint32_t modIndex);  // "01"
