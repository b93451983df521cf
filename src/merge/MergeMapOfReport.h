// The merge map of a game-ready merge, made from its report: names decoded for a person, each
// carried record listed under its source as changed or unchanged, each dropped override with the
// source whose record the merged file finally holds.
#pragma once

#include "formids/GameReadyReport.h"
#include "formids/MergeMap.h"

#include <functional>
#include <string>
#include <string_view>

// output is the merged file's name, as the program spells it.
MergeMap MergeMapOf(const GameReadyReport& report, const std::string& output);
// The same map's file, written as formids/MergeMapJson.h writes it, without the map's lists ever
// being made: a large merge's report carries a million records.
bool WriteMergeMapOf(const GameReadyReport& report, const std::string& output,
                     const std::function<bool(std::string_view)>& write);
