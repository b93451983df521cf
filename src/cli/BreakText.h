// What a person reads about the place where a file's structure breaks.
#pragma once

#include "check/PluginStructure.h"

#include <string>

// "expected ..., found ...": what the layout calls for at the break, and what is there instead.
std::string ExpectedText(const StructureBreak& broken);
