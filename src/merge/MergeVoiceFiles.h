// After a game-ready merge: its sources' voice and lip files put where the game looks for them
// under the merged file's name (assets/VoiceFiles.h), and listed in the merge map beside it when
// the merge wrote one.
#pragma once

#include "assets/VoiceFiles.h"
#include "formids/GameReadyReport.h"
#include "merge/OutputFiles.h"

#include <string>

// target is the merged file as written, dataFolder the game's Data folder. With the merge map
// beside target: the files its sources' INFO records have, then listed in it (a map that cannot
// be read or written again is one more problem of the result).
VoiceResult PutMergeVoiceFiles(const std::string& target, const std::string& dataFolder, OutputFiles& files);

// The same for a merge that wrote no map, from its report.
VoiceResult PutMergeVoiceFiles(const GameReadyReport& report, const std::string& target, const std::string& dataFolder);
