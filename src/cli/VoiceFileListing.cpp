#include "cli/VoiceFileListing.h"

#include "platform/TerminalText.h"

#include <nlohmann/json.hpp>

std::vector<std::string> ListVoiceFiles(const VoiceResult& result, bool json) {
    using Status = MergeMap::VoiceFileStatus;
    std::vector<std::string> lines;
    if (json)
        lines.push_back(nlohmann::ordered_json{{"voiceFiles",
                                                {{"copied", result.Count(Status::Copied)},
                                                 {"same", result.Count(Status::Same)},
                                                 {"differs", result.Count(Status::Differs)}}}}
                            .dump());
    else
        lines.push_back("voice files: " + std::to_string(result.Count(Status::Copied)) + " copied, " +
                        std::to_string(result.Count(Status::Same)) + " already there, " +
                        std::to_string(result.Count(Status::Differs)) + " left (other bytes are there)");
    for (const std::vector<MergeMap::VoiceFile>& source : result.files)
        for (const MergeMap::VoiceFile& file : source) {
            if (file.status != Status::Differs) continue;
            if (json)
                lines.push_back(nlohmann::ordered_json{{"voiceFileLeft", {{"from", file.from}, {"to", file.to}}}}.dump());
            else
                lines.push_back("voice file left: " + EscapeControlCharacters(file.to) + " holds other bytes than " +
                                EscapeControlCharacters(file.from));
        }
    return lines;
}
