// The command line's picture of a game-ready merge's report: the merged file's masters, each
// renumbered object, each overridden record dropped, and the counts of records, as text lines or
// one JSON object per line, each ended, at the end of a listing.
#pragma once

#include "formids/GameReadyReport.h"

#include <string>

void AppendGameReadyReport(std::string& listing, const GameReadyReport& report, bool json);
