// The merge map of a game-ready merge, made from its report: names decoded for a person, each
// carried record listed under its source as changed or unchanged, each dropped override with the
// source whose record the merged file finally holds.
#pragma once

#include "formids/GameReadyReport.h"
#include "formids/MergeMap.h"

#include <string>

// output is the merged file's name, as the program spells it.
MergeMap MergeMapOf(const GameReadyReport& report, const std::string& output);
