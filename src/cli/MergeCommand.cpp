#include "cli/Commands.h"
#include "app/NodeText.h"
#include "platform/TerminalText.h"
#include "cli/CommandDriver.h"
#include "cli/GameReadyListing.h"
#include "cli/NodeListing.h"
#include "cli/VoiceFileListing.h"
#include "merge/MergeVoiceFiles.h"
#include "merge/OutputName.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {


struct DropRequest {
    std::size_t file;  // 0-based position among the FILE arguments
    std::string group;
};

// "N:GROUP" with N from 1 to fileCount and a GROUP that is not empty; otherwise nullopt, with
// what is wrong in error.
// docs/behaviour.md: A wrong --drop names its wrong part.
std::optional<DropRequest> ParseDrop(const std::string& spec, std::size_t fileCount, std::string& error) {
    const std::size_t colon = spec.find(':');
    const std::string wrongNumber = "names no file: N before the colon must be a number from 1 to " +
                                    std::to_string(fileCount) + ", the FILE's place";
    if (colon == std::string::npos) {
        error = "has no colon: it takes the form N:GROUP";
        return std::nullopt;
    }
    bool number = colon > 0;
    std::size_t position = 0;
    for (std::size_t i = 0; i < colon && number; ++i) {
        number = spec[i] >= '0' && spec[i] <= '9';
        // Capped just past the last file, so that no number of digits can overflow it.
        position = std::min(position * 10 + static_cast<std::size_t>(spec[i] - '0'), fileCount + 1);
    }
    if (!number || position == 0 || position > fileCount) {
        error = wrongNumber;
        return std::nullopt;
    }
    if (colon + 1 == spec.size()) {
        error = "names no group: GROUP after the colon is a label (\"ACTI\") or a group node's text (\"ACTI-Group\")";
        return std::nullopt;
    }
    return DropRequest{position - 1, spec.substr(colon + 1)};
}

// GROUP is a label ("ACTI") or a group node's text ("ACTI-Group"), as the file browser shows it.
bool NamesGroup(const TTreeNode& node, const std::string& group) {
    const std::string text = NodeTextToUtf8(node);
    return text == group || text == group + "-Group";
}

// The window appends the type's extension to the name the save dialog returns, so the name given
// it is OUTPUT without that extension: the file written is OUTPUT, or OUTPUT plus the extension.
std::string SaveDialogName(const std::string& output, bool master) {
    const std::string extension = master ? ".esm" : ".esp";
    return output.ends_with(extension) ? output.substr(0, output.size() - extension.size()) : output;
}

}  // namespace

int RunMerge(const MergeOptions& options, std::ostream& out, std::ostream& err) {
    const std::string dialogName = SaveDialogName(options.output, options.master);
    // docs/behaviour.md: A name that names no file writes nothing.
    if (!NamesAFile(dialogName)) {
        err << "torvex-cli merge: -o \"" << ShownProgramText(options.output)
            << "\" names no file: OUTPUT must end in a file's name\n";
        return kExitUsage;
    }
    if (!options.gameReady && (options.order != "game" || !options.loadOrder.empty())) {
        err << "torvex-cli merge: --order and --load-order order a game-ready merge: give --game-ready too\n";
        return kExitUsage;
    }
    if (!options.gameReady && !options.keepMap.empty()) {
        err << "torvex-cli merge: --keep-map keeps the FormIDs of an earlier game-ready merge: give --game-ready too\n";
        return kExitUsage;
    }
    if (options.order == "opening" && !options.loadOrder.empty()) {
        err << "torvex-cli merge: --load-order orders the sources in the game's order, not with --order opening\n";
        return kExitUsage;
    }
    if (!options.data.empty() && !options.gameReady) {
        err << "torvex-cli merge: --data needs --game-ready: only a game-ready merge keeps the dialogue's FormIDs "
               "known\n";
        return kExitUsage;
    }
    std::vector<DropRequest> requests;
    for (const std::string& spec : options.drops) {
        std::string error;
        const std::optional<DropRequest> request = ParseDrop(spec, options.files.size(), error);
        if (!request) {
            err << "torvex-cli merge: --drop " << ShownProgramText(spec) << " " << error << '\n';
            return kExitUsage;
        }
        requests.push_back(*request);
    }

    const CommandProgram program = MakeCommandProgram();
    FormDriver& driver = program->Driver();
    // docs/behaviour.md: Game-ready: load order.
    driver.Form().GameReadyOrder = options.order == "opening" ? SourceOrder::Opening : SourceOrder::Game;
    if (!options.loadOrder.empty()) driver.Form().GameReadyLoadOrderFile = options.loadOrder;
    driver.Form().GameReadyKeptMap = options.keepMap;
    if (!driver.OpenAll(options.files)) {
        PrintReport({}, driver.Status(), driver.Errors(), options.json, out, err);
        return kExitFailed;
    }

    std::vector<TTreeNode*> dragged;
    for (std::size_t i = 0; i < options.files.size() && options.drops.empty(); ++i)
        for (TTreeNode* group : driver.GroupNodes(i)) dragged.push_back(group);
    for (std::size_t r = 0; r < requests.size(); ++r) {
        std::size_t matched = 0;
        for (TTreeNode* group : driver.GroupNodes(requests[r].file)) {
            if (!NamesGroup(*group, requests[r].group)) continue;
            dragged.push_back(group);
            ++matched;
        }
        if (matched == 0) {
            err << "torvex-cli merge: --drop " << ShownProgramText(options.drops[r]) << " matches no group node of "
                << ShownProgramText(options.files[requests[r].file]) << '\n';
            return kExitUsage;
        }
    }
    for (TTreeNode* group : dragged) driver.Drop(group);

    std::string listing = ListNodes(*driver.Form().TreeView2->Items(), options.json);
    const FormOutcome outcome = driver.Merge(options.master, dialogName, options.gameReady, options.mergeMap);
    const std::shared_ptr<const GameReadyReport>& gameReady = driver.Form().GameReadyResult;
    if (gameReady) AppendGameReadyReport(listing, *gameReady, options.json);
    int status = outcome.kind == FormOutcomeKind::Merged ? kExitOk : kExitFailed;
    std::vector<std::string> problems;
    if (status == kExitOk && gameReady && !options.data.empty()) {
        OutputFiles files;
        const std::string target = dialogName + (options.master ? ".esm" : ".esp");
        const VoiceResult voices = options.mergeMap ? PutMergeVoiceFiles(target, options.data, files)
                                                    : PutMergeVoiceFiles(*gameReady, target, options.data);
        AppendLines(listing, ListVoiceFiles(voices, options.json));
        problems = voices.problems;
        if (!problems.empty()) status = kExitFailed;
    }
    PrintReport(listing, driver.Status(), driver.Errors(), options.json, out, err);
    for (const std::string& problem : problems) err << "torvex-cli merge: " << ShownProgramText(problem) << '\n';
    return status;
}
