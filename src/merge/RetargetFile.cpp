#include "merge/RetargetFile.h"

#include "formids/FormIdLocator.h"
#include "formids/MergeMapJson.h"
#include "merge/ReplacingFileWriter.h"
#include "messages/ErrorText.h"
#include "platform/FileContents.h"
#include "platform/Windows1252.h"

#include <memory>
#include <optional>

namespace {

RetargetFileOutcome Failed(const std::string& failure) {
    RetargetFileOutcome outcome;
    outcome.failure = failure;
    return outcome;
}

// The map names files as a person reads them (UTF-8); a plugin's masters are the game's bytes
// (behaviour.md "Retarget: refusals" for a name the code page cannot spell).
bool SpellAsPlugins(std::string& name, std::string& failure) {
    const std::optional<std::string> bytes = Utf8ToWindows1252(name);
    if (!bytes) {
        failure = "the file name \"" + name + "\" cannot be spelled in a plugin's Windows-1252 text";
        return false;
    }
    name = *bytes;
    return true;
}

bool SpellAsPlugins(MergeMap& map, std::string& failure) {
    bool spelled = SpellAsPlugins(map.output, failure);
    for (std::string& master : map.masters) spelled = spelled && SpellAsPlugins(master, failure);
    for (MergeMap::Source& source : map.sources) {
        spelled = spelled && SpellAsPlugins(source.name, failure);
        for (std::string& master : source.masters) spelled = spelled && SpellAsPlugins(master, failure);
    }
    return spelled;
}

}  // namespace

std::optional<MergeMap> ReadMergeMapForPlugins(const std::string& path, std::string& failure) {
    const Expected<std::shared_ptr<const FileContents>, FileError> file = FileContents::Open(path, false);
    std::string error = file ? std::string() : ErrorText(file.Error());
    std::optional<MergeMap> map;
    if (file) map = ParseMergeMap(std::string_view(reinterpret_cast<const char*>((*file)->Data()), (*file)->Size()), error);
    if (!map || !SpellAsPlugins(*map, error)) {
        failure = path + ": " + error;
        return std::nullopt;
    }
    return map;
}

RetargetFileOutcome RetargetPluginFile(const RetargetFileRequest& request, OutputFiles& files) {
    std::string error;
    const std::optional<MergeMap> map = ReadMergeMapForPlugins(request.map, error);
    if (!map) return Failed(error);

    // Read, not mapped: the retargeted plugin may be written over the one it came from.
    const Expected<std::shared_ptr<const FileContents>, FileError> plugin = FileContents::Open(request.plugin, false);
    if (!plugin) return Failed(ErrorText(PathError{request.plugin, plugin.Error()}));
    Expected<RetargetedFile, MergeFailure> file =
        RetargetPlugin(ByteSpan((*plugin)->Data(), (*plugin)->Size()), *map, SchemaFormIdLocator());
    if (!file) {
        MergeFailure failure = file.Error();
        failure.source = request.plugin;
        return Failed(ErrorText(failure));
    }

    RetargetFileOutcome outcome;
    outcome.report = std::move(file->report);
    // docs/behaviour.md "Retarget: dangling references".
    if (!outcome.report.dangling.empty() && !request.keepDangling) {
        outcome.kind = RetargetFileOutcome::Kind::Dangling;
        return outcome;
    }
    ReplacingFileWriter out(files, request.target);
    bool written = out.Open();
    for (std::size_t i = 0; written && i < file->blocks.size(); ++i) {
        written = out.Write(file->blocks[i].data(), file->blocks[i].size());
    }
    if (!written || !out.Commit()) return Failed(ErrorText(out.Failure()));
    outcome.kind = RetargetFileOutcome::Kind::Written;
    return outcome;
}

// behaviour.md "Retarget: a master onto a plugin".
std::vector<std::string> RetargetWarnings(const RetargetReport& report) {
    if (!report.pluginMaster) return {};
    return {"warning: the retargeted file is a master file and its new master " +
            Windows1252ToUtf8(*report.pluginMaster) +
            " a plugin: the game loads every master file before every plugin, so it would load before its own "
            "master (a merged master file, .esm, would not)"};
}

std::string RetargetStatus(const RetargetFileOutcome& outcome) {
    const RetargetReport& report = outcome.report;
    switch (outcome.kind) {
        case RetargetFileOutcome::Kind::Written:
            return "Retarget Complete (" + std::to_string(report.recordsUnchanged) + " records unchanged, " +
                   std::to_string(report.recordsRetargeted) + " retargeted, " +
                   std::to_string(report.groupLabelsRetargeted) + " group labels retargeted, " +
                   std::to_string(report.renumbered.size()) + " renumbered objects, " +
                   std::to_string(report.dangling.size()) + " dangling references kept)";
        case RetargetFileOutcome::Kind::Dangling:
            return "Retarget failed: " + std::to_string(report.dangling.size()) +
                   " references point to objects of merged sources that the merged file does not hold; "
                   "nothing was written";
        case RetargetFileOutcome::Kind::Failed:
            break;
    }
    return "Retarget failed: " + outcome.failure;
}
