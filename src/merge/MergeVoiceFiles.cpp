#include "merge/MergeVoiceFiles.h"

#include "formids/MergeMapJson.h"
#include "merge/MergeMapOfReport.h"
#include "merge/ReplacingFileWriter.h"
#include "messages/ErrorText.h"
#include "platform/FileContents.h"
#include "platform/SystemFile.h"

namespace {

std::string FileNameOf(const std::string& path) { return PathToUtf8(PathFromUtf8(path).filename()); }

// The map as the merge wrote it, read back, so that whatever it holds stays as it is.
std::optional<MergeMap> WrittenMap(const std::string& path, std::string& error) {
    const Expected<std::shared_ptr<const FileContents>, FileError> contents = FileContents::Open(path, false);
    if (!contents) {
        error = ErrorText(contents.Error());
        return std::nullopt;
    }
    return ParseMergeMap({reinterpret_cast<const char*>((*contents)->Data()), (*contents)->Size()}, error);
}

}  // namespace

VoiceResult PutMergeVoiceFiles(const std::string& target, const std::string& dataFolder, OutputFiles& files) {
    const std::string mapPath = MergeMapPathFor(target);
    std::string error;
    std::optional<MergeMap> map = WrittenMap(mapPath, error);
    if (!map) {
        VoiceResult failed;
        failed.problems.push_back("Cannot read " + mapPath + ": " + error);
        return failed;
    }
    VoiceResult result = PutVoiceFiles({dataFolder, map->output, VoiceSourcesOf(*map)});
    for (std::size_t s = 0; s < map->sources.size(); ++s) map->sources[s].voiceFiles = result.files[s];
    ReplacingFileWriter out(files, mapPath);
    if (!out.Open() || !WriteMergeMap(*map, [&](std::string_view block) { return out.Write(block); }) || !out.Commit())
        result.problems.push_back("Cannot write " + ErrorText(out.Failure()));
    return result;
}

VoiceResult PutMergeVoiceFiles(const GameReadyReport& report, const std::string& target, const std::string& dataFolder) {
    const MergeMap map = MergeMapOf(report, FileNameOf(target));
    return PutVoiceFiles({dataFolder, map.output, VoiceSourcesOf(map)});
}
