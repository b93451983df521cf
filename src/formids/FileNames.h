// File names as the game compares them: the names of masters and plugins are looked up without
// regard to the case of ASCII letters, as the file systems of the game's players do.
#pragma once

#include <string_view>

bool SameFileName(std::string_view a, std::string_view b);
