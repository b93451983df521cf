// The report of a game-ready merge as the lines a person reads in its window and in the file
// "Save report..." writes: the file and map written, the order and the sources, the masters, the
// objects renumbered, the overrides dropped, the references the merge could not keep, and the
// counts.
#pragma once

#include "formids/GameReadyReport.h"

#include <string>
#include <vector>

// target is the merged file's path, mapPath its merge map's (empty when none was written).
std::vector<std::string> GameReadyReportLines(const GameReadyReport& report, const std::string& target,
                                              const std::string& mapPath);
