#include "merge/GameReadyWriter.h"

#include "app/Unit1.h"
#include "format/Tags.h"
#include "formids/GameReadyMerge.h"
#include "merge/MergeHeaderTemplate.h"
#include "merge/ReplacingFileWriter.h"
#include "platform/FileBytes.h"
#include "platform/SystemFile.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// The record objects below node, at every depth, as the described writer finds them.
void CollectSourceFiles(const TTreeNode* node, std::vector<std::string>& paths) {
    for (int i = 0; i < node->Count(); ++i) {
        const TTreeNode* child = node->Item(i);
        if (const auto* object = static_cast<const IObj*>(child->Data())) {
            if (std::find(paths.begin(), paths.end(), object->SourceFile) == paths.end())
                paths.push_back(object->SourceFile);
        }
        if (child->HasChildren()) CollectSourceFiles(child, paths);
    }
}

// The position at which path was opened: its file root node among the file browser's top-level
// nodes. A file whose header was not recognised has none and comes after the others.
std::size_t OpenedPosition(const TForm1& form, const std::string& path) {
    const TTreeNodes& browser = *form.TreeView1->Items();
    for (int i = 0; i < browser.TopCount(); ++i) {
        if (browser.TopItem(i)->Text() == path) return static_cast<std::size_t>(i);
    }
    return static_cast<std::size_t>(browser.TopCount());
}

std::uint32_t LabelOf(const std::string& entryText) {
    char label[4] = {0, 0, 0, 0};
    std::memcpy(label, entryText.data(), std::min(entryText.size(), sizeof label));
    return TagValue(label);
}

struct Sources {
    std::vector<std::string> paths;  // in the order they were opened
    std::vector<std::vector<std::uint8_t>> bytes;
};

// The merge list's groups in its order, each with the sources its record entries come from.
std::vector<GameReadyGroup> ListGroups(const TForm1& form, Sources& sources) {
    std::vector<std::pair<std::uint32_t, std::vector<std::string>>> entries;
    std::vector<std::string> all;
    const TTreeNodes& list = *form.TreeView2->Items();
    for (int i = 0; i < list.TopCount(); ++i) {
        const TTreeNode* entry = list.TopItem(i);
        if (!entry->HasChildren()) continue;
        auto& [label, paths] = entries.emplace_back(LabelOf(entry->Text()), std::vector<std::string>{});
        CollectSourceFiles(entry, paths);
        for (const std::string& path : paths) {
            if (std::find(all.begin(), all.end(), path) == all.end()) all.push_back(path);
        }
    }
    std::stable_sort(all.begin(), all.end(), [&](const std::string& a, const std::string& b) {
        return OpenedPosition(form, a) < OpenedPosition(form, b);
    });
    sources.paths = all;

    std::vector<GameReadyGroup> groups;
    for (auto& [label, paths] : entries) {
        GameReadyGroup& group = groups.emplace_back(GameReadyGroup{label, {}});
        for (std::size_t s = 0; s < all.size(); ++s) {
            if (std::find(paths.begin(), paths.end(), all[s]) != paths.end()) group.sources.push_back(s);
        }
    }
    return groups;
}

std::string Failure(const std::string& reason) { return "Merge failed: " + reason; }

}  // namespace

std::string GameReadyStatus(const GameReadyReport& report) {
    return "Merge Complete (game-ready: " + std::to_string(report.recordsUnchanged) + " records unchanged, " +
           std::to_string(report.recordsRemapped) + " remapped, " + std::to_string(report.renumbered.size()) +
           " objects renumbered, " + std::to_string(report.overridden.size()) + " overridden records dropped)";
}

std::string GameReadyMergeToFile(TForm1& form, const std::string& target, bool master, OutputFiles& files) {
    form.GameReadyResult.reset();
    Sources sources;
    GameReadyRequest request;
    request.groups = ListGroups(form, sources);
    request.master = master;
    request.author = std::string(MergeHeaderAuthor);
    // behaviour.md "Game-ready: sources read whole".
    for (const std::string& path : sources.paths) {
        std::string error;
        std::vector<std::uint8_t>& bytes = sources.bytes.emplace_back();
        if (!ReadFileBytes(path, bytes, error)) return Failure(path + ": " + error);
    }
    for (std::size_t s = 0; s < sources.paths.size(); ++s) {
        request.sources.push_back({PathToUtf8(PathFromUtf8(sources.paths[s]).filename()), sources.bytes[s]});
    }

    std::string failure;
    const std::optional<GameReadyFile> file = BuildGameReadyFile(request, SchemaFormIdLocator(), failure);
    if (!file) return Failure(failure);
    ReplacingFileWriter out(files, target);
    bool written = out.Open();
    for (std::size_t i = 0; written && i < file->blocks.size(); ++i) {
        written = out.Write(file->blocks[i].data(), file->blocks[i].size());
    }
    if (!written || !out.Commit()) return Failure(target + ": " + out.Error());
    form.GameReadyResult = file->report;
    return GameReadyStatus(file->report);
}
