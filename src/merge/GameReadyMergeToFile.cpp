#include "merge/GameReadyMergeToFile.h"

#include "app/StatusTexts.h"
#include "app/Unit1.h"
#include "format/Tag.h"
#include "formids/GameReadyMerge.h"
#include "formids/MergeMapJson.h"
#include "merge/MergeHeaderTemplate.h"
#include "merge/MergeMapOfReport.h"
#include "merge/RetargetFile.h"
#include "merge/SourceBytesOutput.h"
#include "merge/TextMadeAhead.h"
#include "messages/ErrorText.h"
#include "platform/FileContents.h"
#include "platform/SystemFile.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <exception>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

namespace {

struct Sources {
    std::vector<std::string> paths;             // in the order they were opened
    std::vector<const FileContents*> contents;  // each file's bytes, as the record store keeps them
};

// What the merge list holds: each group entry's label with the files of its record objects, and
// every file met, in the order first met, with the bytes its objects point into. The files are
// numbered as met, so that each record costs a look at the last path text met, which the objects
// of one load share, rather than a hash of its path; and a path text met before, which each group
// entry meets again, a look-up of where it is.
struct Listed {
    std::vector<Tag> labels;
    std::vector<std::vector<std::size_t>> groups;  // each entry's files, each once, by number
    Sources files;
    std::unordered_map<std::string, std::size_t> met;        // a path's number
    std::unordered_map<const std::string*, std::size_t> seen;  // a path text's number
    std::vector<std::size_t> lastGroup;                      // each file's last entry, plus one
    const std::string* lastText = nullptr;                   // the path text looked up last, and its number
    std::size_t lastFile = 0;

    std::size_t Met(const std::string& path, const FileContents* contents) {
        const auto [found, fresh] = met.try_emplace(path, files.paths.size());
        if (fresh) {
            files.paths.push_back(path);
            files.contents.push_back(contents);
            lastGroup.push_back(0);
        }
        return found->second;
    }
    void InGroup(std::size_t file) {
        if (lastGroup[file] == groups.size()) return;
        lastGroup[file] = groups.size();
        groups.back().push_back(file);
    }
};

Tag LabelOf(const std::string& entryText) {
    char label[4] = {0, 0, 0, 0};
    std::memcpy(label, entryText.data(), std::min(entryText.size(), sizeof label));
    return Tag::Of(label);
}

// The record objects below node, at every depth, as the described writer finds them.
void CollectSourceFiles(const TForm1& form, const TTreeNode* node, Listed& listed) {
    for (int i = 0; i < node->Count(); ++i) {
        const TTreeNode* child = node->Item(i);
        if (const auto* object = static_cast<const IObj*>(child->Data())) {
            const std::string& path = object->SourceFile;
            if (&path != listed.lastText) {
                const auto [seen, fresh] = listed.seen.try_emplace(&path, 0);
                if (fresh) seen->second = listed.Met(path, form.Records.SourceOf(object->Raw.get()));
                listed.lastFile = seen->second;
                listed.lastText = &path;
            }
            listed.InGroup(listed.lastFile);
        }
        if (child->HasChildren()) CollectSourceFiles(form, child, listed);
    }
}

// The files whose group nodes of an entry's text were dropped: a group in which the browser shows
// no record is merged too (behaviour.md "Game-ready: groups the browser shows empty").
void CollectDroppedFiles(const TForm1& form, const std::vector<const TTreeNode*>& dropped, Listed& listed) {
    for (const TTreeNode* group : dropped) {
        if (group->Parent() == nullptr) continue;
        const std::string& path = group->Parent()->Text();
        const auto known = listed.met.find(path);
        listed.InGroup(known != listed.met.end() ? known->second : listed.Met(path, form.Records.FileAt(path)));
    }
}

// The merge list's groups in its order, each with the sources its record entries come from or
// whose group was dropped on it; the sources in the order they were opened: by their file root
// nodes in the file browser, a file whose header was not recognised (it has none) after the others.
std::vector<GameReadyGroup> ListGroups(const TForm1& form, Sources& sources) {
    std::unordered_map<std::string, std::vector<const TTreeNode*>> droppedByText;
    for (const TTreeNode* group : form.DroppedGroupNodes) droppedByText[group->Text()].push_back(group);
    Listed listed;
    const TTreeNodes& list = *form.TreeView2->Items();
    for (int i = 0; i < list.TopCount(); ++i) {
        const TTreeNode* entry = list.TopItem(i);
        listed.labels.push_back(LabelOf(entry->Text()));
        listed.groups.emplace_back();
        CollectSourceFiles(form, entry, listed);
        if (const auto dropped = droppedByText.find(entry->Text()); dropped != droppedByText.end())
            CollectDroppedFiles(form, dropped->second, listed);
        if (listed.groups.back().empty()) {
            listed.labels.pop_back();
            listed.groups.pop_back();
        }
    }
    const TTreeNodes& browser = *form.TreeView1->Items();
    std::unordered_map<std::string, std::size_t> opened;
    for (int i = 0; i < browser.TopCount(); ++i) opened.try_emplace(browser.TopItem(i)->Text(), i);
    std::vector<std::size_t> position(listed.files.paths.size());
    for (std::size_t file = 0; file < position.size(); ++file) {
        const auto found = opened.find(listed.files.paths[file]);
        position[file] = found != opened.end() ? found->second : opened.size();
    }
    std::vector<std::size_t> order(listed.files.paths.size());
    for (std::size_t s = 0; s < order.size(); ++s) order[s] = s;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return position[a] < position[b]; });
    std::vector<std::size_t> sourceOf(order.size());  // a file's place among the sources
    for (std::size_t s = 0; s < order.size(); ++s) {
        sourceOf[order[s]] = s;
        sources.paths.push_back(std::move(listed.files.paths[order[s]]));
        sources.contents.push_back(listed.files.contents[order[s]]);
    }

    std::vector<GameReadyGroup> groups;
    for (std::size_t g = 0; g < listed.groups.size(); ++g) {
        GameReadyGroup& group = groups.emplace_back(GameReadyGroup{listed.labels[g], {}});
        for (std::size_t file : listed.groups[g]) group.sources.push_back(sourceOf[file]);
        std::sort(group.sources.begin(), group.sources.end());
    }
    return groups;
}

// The merged file's bytes into the replacing writer, which gathers them into large writes.
class FileOutput : public GameReadyOutput {
public:
    explicit FileOutput(ReplacingFileWriter& out) : out_(out) {}
    bool Write(ByteSpan bytes, bool) override { return out_.Write(bytes.data(), bytes.size()); }

private:
    ReplacingFileWriter& out_;
};

// The pages of the mapped sources given back as the merge reads through them, so that a large
// merge does not hold its sources' pages beside what it makes of them.
std::function<void(ByteSpan)> GivingBackPages(const std::vector<const FileContents*>& sources) {
    std::vector<const FileContents*> mapped;
    for (const FileContents* source : sources) {
        if (source->IsMapped()) mapped.push_back(source);
    }
    if (mapped.empty()) return {};
    return [mapped](ByteSpan bytes) {
        for (const FileContents* source : mapped) {
            if (source->Holds(bytes.data())) source->GiveBackPages(bytes.data(), bytes.size());
        }
    };
}

FormOutcome Failure(const std::string& reason) { return {FormOutcomeKind::NotMerged, MergeFailedText(reason)}; }

std::string FileNameOf(const std::string& path) { return PathToUtf8(PathFromUtf8(path).filename()); }

// A name as the game's files spell it: the program's UTF-8 in Windows-1252 where the code page can
// hold it, otherwise the bytes as they are.
std::string GameName(const std::string& name) { return Utf8ToWindows1252(name).value_or(name); }

// One file opened under two paths (a link, or ./A.esp beside its absolute path) would be merged
// twice (behaviour.md "Game-ready: what the game cannot load").
// Only files of the same bytes can be one file, so the system is asked about those alone; a file
// whose size no other has is not even hashed.
std::optional<std::string> SameFileTwice(const Sources& sources) {
    std::unordered_map<std::size_t, std::size_t> ofSize;
    for (const FileContents* contents : sources.contents) ++ofSize[contents->Size()];
    std::unordered_map<std::size_t, std::vector<std::size_t>> byBytes;
    for (std::size_t s = 0; s < sources.paths.size(); ++s) {
        const FileContents& contents = *sources.contents[s];
        if (ofSize[contents.Size()] < 2) continue;
        const std::string_view bytes(reinterpret_cast<const char*>(contents.Data()), contents.Size());
        std::vector<std::size_t>& alike = byBytes[std::hash<std::string_view>{}(bytes)];
        for (std::size_t earlier : alike) {
            if (SameFileOnDisk(sources.paths[earlier], sources.paths[s]))
                return sources.paths[earlier] + " and " + sources.paths[s] + " are the same file";
        }
        alike.push_back(s);
    }
    return std::nullopt;
}

// The plugins list asked for, or else the first loadorder.txt or Plugins.txt in a source's
// folder, in the order they were opened; none when the opening order is asked for.
std::optional<std::string> LoadOrderListPath(const TForm1& form, const Sources& sources) {
    if (form.GameReadyLoadOrderFile) return form.GameReadyLoadOrderFile;
    if (form.GameReadyOrder != SourceOrder::Game) return std::nullopt;
    std::set<std::filesystem::path> asked;  // folders: the sources of one folder ask the system once
    for (const std::string& path : sources.paths) {
        const std::filesystem::path folder = PathFromUtf8(path).parent_path();
        if (!asked.insert(folder).second) continue;
        for (const char* name : {"loadorder.txt", "Plugins.txt", "plugins.txt"}) {
            std::error_code error;
            const std::filesystem::path list = folder / name;
            if (std::filesystem::is_regular_file(list, error)) return PathToUtf8(list);
        }
    }
    return std::nullopt;
}

Expected<void, FileError> ReadLoadOrderList(const std::string& path, GameReadyRequest& request) {
    const Expected<std::shared_ptr<const FileContents>, FileError> contents = FileContents::Open(path, false);
    if (!contents) return Unexpected(contents.Error());
    const std::string text(reinterpret_cast<const char*>((*contents)->Data()), (*contents)->Size());
    std::vector<std::string>& names = request.loadOrderList.emplace();
    for (const std::string& name : ParseLoadOrderList(text)) names.push_back(GameName(name));
    request.loadOrderListName = path;
    return {};
}

}  // namespace

std::string GameReadyStatus(const GameReadyReport& report) {
    return std::string(StatusMergeComplete) + " (game-ready: " + std::to_string(report.recordsUnchanged) + " records unchanged, " +
           std::to_string(report.recordsRemapped) + " remapped, " + std::to_string(report.renumbered.size()) +
           " objects renumbered, " + std::to_string(report.overridden.size()) + " overridden records dropped)";
}

FormOutcome GameReadyMergeToFile(TForm1& form, const std::string& target, bool master, OutputFiles& files) {
    Sources sources;
    GameReadyRequest request;
    request.groups = ListGroups(form, sources);
    request.master = master;
    request.author = std::string(MergeHeaderAuthor);
    request.output = GameName(FileNameOf(target));
    request.order = form.GameReadyOrder;
    // behaviour.md "Game-ready: whole sources": the bytes of each file as it was opened.
    for (std::size_t s = 0; s < sources.paths.size(); ++s) {
        const FileContents* contents = sources.contents[s];
        if (contents == nullptr) return Failure(sources.paths[s] + ": its bytes are not held");
        if (!contents->UnchangedOnDisk()) return ChangedSourceFailure(contents->Path());
        const std::string name = FileNameOf(sources.paths[s]);
        request.sources.push_back({name, ByteSpan(contents->Data(), contents->Size()), GameName(name),
                                   FileModifiedSeconds(sources.paths[s])});
    }
    if (const std::optional<std::string> twice = SameFileTwice(sources)) return Failure(*twice);
    request.readThrough = GivingBackPages(sources.contents);
    if (const std::optional<std::string> list = LoadOrderListPath(form, sources)) {
        if (const Expected<void, FileError> read = ReadLoadOrderList(*list, request); !read)
            return Failure("the load order list " + *list + " cannot be read: " + ErrorText(read.Error()));
    }

    std::optional<EarlierMerge> earlier;
    if (!form.GameReadyKeptMap.empty()) {
        std::string failure;
        std::optional<MergeMap> map = ReadMergeMapForPlugins(form.GameReadyKeptMap, failure);
        if (!map) return Failure(failure);
        Expected<EarlierMerge, MergeProblem> read = EarlierMerge::Read(std::move(*map));
        if (!read) return Failure(ErrorText(MergeFailure{read.Error(), form.GameReadyKeptMap, std::nullopt}));
        earlier = *std::move(read);
        request.earlier = &*earlier;
    }
    // docs/behaviour.md: Changed source. What broke may be the change's doing: bytes that change
    // between two readings of them can break even what the first reading built.
    std::optional<GameReadyMerge> merge;
    std::optional<MergeFailure> failure;
    try {
        Expected<GameReadyMerge, MergeFailure> planned = GameReadyMerge::Plan(request, SchemaFormIdLocator());
        if (planned) merge = *std::move(planned);
        else failure = planned.Error();
    } catch (const std::exception&) {
        if (std::optional<FormOutcome> changed = ChangedSourceAmong(sources.contents)) return *changed;
        throw;
    }
    if (!merge) return ChangedSourceAmong(sources.contents).value_or(Failure(ErrorText(*failure)));

    // behaviour.md "Game-ready: merge map": the map and the file are both completed under their
    // temporary names before either replaces its target; the map goes first, and is taken away
    // again when the file then cannot be put in place, so that no map describes another file.
    const bool withMap = form.MergeMapWanted;
    const std::string mapPath = MergeMapPathFor(target);
    ReplacingFileWriter mapOut(files, mapPath);
    if (withMap) {
        // Its text made on a thread of its own while this one writes it: as much text as the
        // merged file has records.
        const auto make = [&](const TextBlockWriter& give) {
            return WriteMergeMapOf(merge->Report(), FileNameOf(target), give);
        };
        const bool mapWritten =
            mapOut.Open() && WriteMadeAhead(make, [&](std::string_view block) { return mapOut.Write(block); }) &&
            mapOut.Complete();
        if (!mapWritten) return Failure(ErrorText(mapOut.Failure()));
    }
    ReplacingFileWriter out(files, target);
    const auto write = [&](ReplacingFileWriter& to) {
        FileOutput output(to);
        try {
            return merge->Write(output);
        } catch (const std::exception&) {
            if (ChangedSourceAmong(sources.contents)) return false;  // named as the change below
            throw;
        }
    };
    if (std::optional<FormOutcome> failed = CompleteFromSources(out, write, sources.contents)) return *failed;
    if (withMap && !mapOut.Commit()) return Failure(ErrorText(mapOut.Failure()));
    if (!out.Commit()) {
        if (withMap) files.Remove(mapPath);
        return Failure(ErrorText(out.Failure()));
    }
    const std::string status = GameReadyStatus(merge->Report());
    form.GameReadyResult = std::make_shared<const GameReadyReport>(merge->TakeReport());
    return {FormOutcomeKind::Merged, status};
}
