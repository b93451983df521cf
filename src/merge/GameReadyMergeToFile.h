// The game-ready merge of the merge list: each group entry's sources read whole, merged by the
// formids library, and written in one piece through the replacing writer.
#pragma once

#include "app/FormOutcome.h"
#include "formids/GameReadyReport.h"
#include "merge/OutputFiles.h"

#include <string>

class TForm1;

// The status line after a game-ready merge: "Merge Complete (game-ready: ...)" with its counts.
std::string GameReadyStatus(const GameReadyReport& report);

// Writes the game-ready merge of form's merge list to target and, when it completes, keeps its
// report in the form's GameReadyResult. Merged with the counts, or not merged with what failed;
// on a failure nothing is written.
FormOutcome GameReadyMergeToFile(TForm1& form, const std::string& target, bool master, OutputFiles& files);
