// Whether a name chosen for the merged file, before its extension is appended, ends in a file's
// own name: "", "folder/", "." and ".." do not, and would give a hidden ".esp" or ".esm" file.
#pragma once

#include <string>

bool NamesAFile(const std::string& chosenName);

// The status text when the chosen name names no file: nothing is written then.
std::string NamesNoFileMessage(const std::string& chosenName);
