// FormIDs as a modder reads them: eight hex digits, the first two the mod index, which is the
// position of a master in the file's list of masters, or the file's own when it equals their number.
#pragma once

#include <cstdint>
#include <string>

inline std::uint32_t ModIndex(std::uint32_t formId) { return formId >> 24; }

std::string FormIdText(std::uint32_t formId);      // "0001ABCD"
std::string ModIndexText(std::uint32_t modIndex);  // "01"
