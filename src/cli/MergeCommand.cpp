#include "cli/Commands.h"
#include "app/NodeText.h"
#include "platform/TerminalText.h"
#include "cli/FormDriver.h"
#include "cli/NodeListing.h"
#include "merge/OutputName.h"

#include <optional>

namespace {

const char* const kMergeComplete = "Merge Complete";

struct DropRequest {
    std::size_t file;  // 0-based position among the FILE arguments
    std::string group;
};

// "N:GROUP" with N from 1 to fileCount and a GROUP that is not empty.
std::optional<DropRequest> ParseDrop(const std::string& spec, std::size_t fileCount) {
    const std::size_t colon = spec.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == spec.size()) return std::nullopt;
    std::size_t position = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (spec[i] < '0' || spec[i] > '9') return std::nullopt;
        position = position * 10 + static_cast<std::size_t>(spec[i] - '0');
        if (position > fileCount) return std::nullopt;
    }
    if (position == 0) return std::nullopt;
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
    std::vector<DropRequest> requests;
    for (const std::string& spec : options.drops) {
        const std::optional<DropRequest> request = ParseDrop(spec, options.files.size());
        if (!request) {
            err << "torvex-cli merge: --drop " << ShownProgramText(spec) << " names no file: N:GROUP needs N from 1 to "
                << options.files.size() << " and a GROUP\n";
            return kExitUsage;
        }
        requests.push_back(*request);
    }

    const CommandDriver owned = MakeCommandDriver();
    FormDriver& driver = *owned;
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

    const std::vector<std::string> mergeList =
        ListNodes(*driver.Form().TreeView2->Items(), options.json);
    driver.Merge(options.master, dialogName);
    PrintReport(mergeList, driver.Status(), driver.Errors(), options.json, out, err);
    return driver.Status() == kMergeComplete ? kExitOk : kExitFailed;
}
