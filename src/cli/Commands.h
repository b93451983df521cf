// The subcommands of torvex-cli, each taking its parsed arguments and returning the exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1,  // a file could not be opened, the merge did not complete, or check found a problem
    kExitUsage = 2,
};

struct TreeOptions {
    std::vector<std::string> files;
    bool json = false;
};

// Opens the files in turn into one file browser, prints its nodes and then the status line.
int RunTree(const TreeOptions& options, std::ostream& out, std::ostream& err);

struct MergeOptions {
    std::vector<std::string> files;
    std::vector<std::string> drops;  // "N:GROUP", in the order given
    std::string output;
    bool json = false;
    bool master = false;
    bool gameReady = false;  // the game-ready merge, as the merge page's check box asks for it
    bool mergeMap = true;    // a game-ready merge writes OUTPUT.merge.json beside OUTPUT
    std::string order = "game";  // of its sources: "game" or "opening"
    std::string loadOrder;       // a plugins list that orders its sources; empty: none given
    std::string data;        // the game's Data folder: the game-ready merge's voice files go there
    std::string keepMap;         // an earlier merge's map whose FormIDs it keeps; empty: none given
};

// Opens the files, drops the chosen group nodes (all of them without drops) onto the merge list
// and presses "Merge"; prints the merge list as it stood then, for a game-ready merge its report
// (with data, the voice files put in place), and the status line.
int RunMerge(const MergeOptions& options, std::ostream& out, std::ostream& err);

struct CheckOptions {
    std::vector<std::string> files;
    bool json = false;
    bool strict = false;  // warnings fail the check too
    std::string map{};    // a merge map the files are checked against, when given
};

// Checks each file and the files together, and writes the report (see CheckCommand.cpp); a merge
// map that cannot be read is said on err.
int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err);

// Lists the files of a BSA archive: its path, then one line per file (its path inside the
// archive, stored size and offset, and whether it is compressed), then the count.
int RunBsaList(const std::string& archive, bool json, std::ostream& out, std::ostream& err);

// Writes the contents of the file at path inside archive (found without ASCII case, '/' or '\'
// between folders) to output, through the replacing writer.
int RunBsaExtract(const std::string& archive, const std::string& path, const std::string& output, bool json,
                  std::ostream& out, std::ostream& err);

struct RetargetOptions {
    std::string map;     // the merged file's OUTPUT.merge.json
    std::string plugin;  // the plugin that depends on merged sources
    std::string output;
    bool keepDangling = false;
    bool json = false;
};

// Rewrites the plugin onto the merged file the map describes and writes it to the output; prints
// the new masters, the renumbered objects it points at, every reference that dangles, the counts
// and the status line. Nothing is written when a reference dangles, unless it is to be kept.
int RunRetarget(const RetargetOptions& options, std::ostream& out, std::ostream& err);
