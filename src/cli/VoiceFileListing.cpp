#include "cli/VoiceFileListing.h"

#include "platform/TerminalText.h"

#include <nlohmann/json.hpp>

std::vector<std::string> ListVoiceFiles(const VoiceResult& result, bool json) {
    using Status = MergeMap::VoiceFileStatus;
    std::vector<std::string> lines;
    if (!json) {
        for (const std::string& line : VoiceResultLines(result)) lines.push_back(EscapeControlCharacters(line));
        return lines;
    }
    lines.push_back(nlohmann::ordered_json{{"voiceFiles",
                                            {{"copied", result.Count(Status::Copied)},
                                             {"same", result.Count(Status::Same)},
                                             {"differs", result.Count(Status::Differs)}}}}
                        .dump());
    for (const std::vector<MergeMap::VoiceFile>& source : result.files)
        for (const MergeMap::VoiceFile& file : source)
            if (file.status == Status::Differs)
                lines.push_back(nlohmann::ordered_json{{"voiceFileLeft", {{"from", file.from}, {"to", file.to}}}}.dump());
    return lines;
}
