// The command line's picture of a game-ready merge's report: the merged file's masters, each
// renumbered object, each overridden record dropped, and the counts of records, as text lines or
// one JSON object per line.
#pragma once

#include "formids/GameReadyReport.h"

#include <string>
#include <vector>

std::vector<std::string> ListGameReadyReport(const GameReadyReport& report, bool json);
