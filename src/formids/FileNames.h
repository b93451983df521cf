// File names as the game compares them: the names of masters and plugins are looked up without
// regard to case, as the file systems of the game's players do, over the game's code page
// (Windows-1252), in which the files name their masters.
#pragma once

#include <string>
#include <string_view>

bool SameFileName(std::string_view a, std::string_view b);

// The name with every letter in lower case: equal keys for every two names SameFileName matches.
std::string FileNameKey(std::string_view name);

// True when the name ends in ".esm" (without case), as a master file's does: all that is known of
// a file that is only named.
bool NamesMasterFile(std::string_view name);
