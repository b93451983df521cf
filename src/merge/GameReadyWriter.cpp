#include "merge/GameReadyWriter.h"

#include "app/Unit1.h"
#include "format/Tags.h"
#include "formids/GameReadyMerge.h"
#include "merge/MergeHeaderTemplate.h"
#include "merge/MergedFileWriter.h"
#include "merge/ReplacingFileWriter.h"
#include "platform/SystemFile.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

struct Sources {
    std::vector<std::string> paths;  // in the order they were opened
    std::vector<const FileContents*> contents;  // each file's bytes, as the record store keeps them
};

// The files of the record objects below node, at every depth, as the described writer finds them,
// each with the bytes its objects point into.
void CollectSourceFiles(const TForm1& form, const TTreeNode* node, Sources& sources) {
    for (int i = 0; i < node->Count(); ++i) {
        const TTreeNode* child = node->Item(i);
        if (const auto* object = static_cast<const IObj*>(child->Data())) {
            const auto& paths = sources.paths;
            if (std::find(paths.begin(), paths.end(), object->SourceFile) == paths.end()) {
                sources.paths.push_back(object->SourceFile);
                sources.contents.push_back(form.Records.SourceOf(object->Raw.get()));
            }
        }
        if (child->HasChildren()) CollectSourceFiles(form, child, sources);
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

// The merge list's groups in its order, each with the sources its record entries come from; the
// sources in the order they were opened.
std::vector<GameReadyGroup> ListGroups(const TForm1& form, Sources& all) {
    std::vector<std::pair<std::uint32_t, Sources>> entries;
    Sources found;
    const TTreeNodes& list = *form.TreeView2->Items();
    for (int i = 0; i < list.TopCount(); ++i) {
        const TTreeNode* entry = list.TopItem(i);
        if (!entry->HasChildren()) continue;
        auto& [label, sources] = entries.emplace_back(LabelOf(entry->Text()), Sources{});
        CollectSourceFiles(form, entry, sources);
        for (std::size_t s = 0; s < sources.paths.size(); ++s) {
            if (std::find(found.paths.begin(), found.paths.end(), sources.paths[s]) != found.paths.end()) continue;
            found.paths.push_back(sources.paths[s]);
            found.contents.push_back(sources.contents[s]);
        }
    }
    std::vector<std::size_t> order(found.paths.size());
    for (std::size_t s = 0; s < order.size(); ++s) order[s] = s;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return OpenedPosition(form, found.paths[a]) < OpenedPosition(form, found.paths[b]);
    });
    for (std::size_t s : order) {
        all.paths.push_back(found.paths[s]);
        all.contents.push_back(found.contents[s]);
    }

    std::vector<GameReadyGroup> groups;
    for (const auto& [label, sources] : entries) {
        GameReadyGroup& group = groups.emplace_back(GameReadyGroup{label, {}});
        for (std::size_t s = 0; s < all.paths.size(); ++s) {
            const auto& paths = sources.paths;
            if (std::find(paths.begin(), paths.end(), all.paths[s]) != paths.end()) group.sources.push_back(s);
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
    // behaviour.md "Game-ready: whole sources": the bytes of each file as it was opened.
    for (std::size_t s = 0; s < sources.paths.size(); ++s) {
        const FileContents* contents = sources.contents[s];
        if (contents == nullptr) return Failure(sources.paths[s] + ": its bytes are not held");
        if (!contents->UnchangedOnDisk()) return ChangedSourceFailure(contents->Path());
        request.sources.push_back({PathToUtf8(PathFromUtf8(sources.paths[s]).filename()),
                                   ByteSpan(contents->Data(), contents->Size())});
    }

    std::string failure;
    const std::optional<GameReadyFile> file = BuildGameReadyFile(request, SchemaFormIdLocator(), failure);
    if (!file) return Failure(failure);
    ReplacingFileWriter out(files, target);
    bool written = out.Open();
    for (std::size_t i = 0; written && i < file->blocks.size(); ++i) {
        written = out.Write(file->blocks[i].data(), file->blocks[i].size());
    }
    if (!written || !out.Commit()) return Failure(out.FailedPath() + ": " + out.Error());
    form.GameReadyResult = file->report;
    return GameReadyStatus(file->report);
}
