// A tree node's text as a person reads it, in UTF-8. A top-level node is named by the program (a
// file's path, a group entry's record type); every node below it is named by the file's own
// Windows-1252 bytes (editor IDs, labels).
#pragma once

#include "forms/ComCtrls.h"

#include <string>

std::string NodeTextToUtf8(const TTreeNode& node);
