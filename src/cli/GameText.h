// The game a file is from, as the check names it.
#pragma once

#include "format/GameDetection.h"

#include <string>

// Short name for JSON ("oblivion", "later-game", "morrowind", "not-a-plugin").
std::string GameKey(FileGame game);
// The sentence a person reads.
std::string GameDescription(FileGame game);
