// Retargeting a plugin file onto a merged file through the merged file's map, for the command line
// and the window: the map and the plugin read, the map's names spelled as plugin files spell them,
// and the retargeted plugin written in one piece through the replacing writer. A plugin with
// references into objects the merged file does not hold is written only when asked to be.
#pragma once

#include "formids/Retarget.h"
#include "merge/OutputFiles.h"

#include <optional>
#include <string>
#include <vector>

struct RetargetFileRequest {
    std::string map;     // the merged file's OUTPUT.merge.json
    std::string plugin;  // the plugin that depends on merged sources
    std::string target;  // the retargeted plugin's file
    bool keepDangling = false;
};

struct RetargetFileOutcome {
    enum class Kind {
        Written,
        Dangling,  // nothing written: references dangle and were not to be kept
        Failed,    // nothing written, for the reason in failure
    };
    Kind kind = Kind::Failed;
    std::string failure;    // naming the file to blame
    RetargetReport report;  // Written and Dangling; its names are the files' bytes (Windows-1252)
};

// The merge map file at path, its names spelled as plugin files spell them; nullopt with failure
// set (naming the file) when it cannot be read or is no merge map of this version.
std::optional<MergeMap> ReadMergeMapForPlugins(const std::string& path, std::string& failure);

RetargetFileOutcome RetargetPluginFile(const RetargetFileRequest& request, OutputFiles& files);

// The status line after a retarget: "Retarget Complete (...)" with the counts, or
// "Retarget failed: WHAT".
std::string RetargetStatus(const RetargetFileOutcome& outcome);

// What the retargeted file may meet in the game, one line each: "warning: ..." (UTF-8).
std::vector<std::string> RetargetWarnings(const RetargetReport& report);
