// What a person reads about the place where a file's structure breaks.
#pragma once

#include "check/PluginStructure.h"

#include <string>

// "expected ..., found ...": what the layout calls for at the break, and what is there instead,
// with the file's text decoded from Windows-1252 and not escaped.
std::string ExpectedText(const StructureBreak& broken);
