#include "cli/GameReadyListing.h"

#include "cli/FormIdText.h"
#include "platform/TerminalText.h"
#include "platform/Windows1252.h"

#include <nlohmann/json.hpp>

namespace {

// Pieces appended one by one: "literal" + string trips a false -Wrestrict in GCC 12.
std::string Joined(std::initializer_list<std::string> pieces) {
    std::string text;
    for (const std::string& piece : pieces) text.append(piece);
    return text;
}

// Master names are the files' own bytes; source names are the program's (from paths).
std::vector<std::string> MasterNames(const GameReadyReport& report) {
    std::vector<std::string> names;
    for (const std::string& master : report.masters) names.push_back(Windows1252ToUtf8(master));
    return names;
}

}  // namespace

std::vector<std::string> ListGameReadyReport(const GameReadyReport& report, bool json) {
    std::vector<std::string> lines;
    if (json) {
        lines.push_back(nlohmann::ordered_json{{"masters", MasterNames(report)}}.dump());
        for (const auto& r : report.renumbered) {
            lines.push_back(nlohmann::ordered_json{
                {"renumbered",
                 {{"source", ProgramTextToUtf8(r.source)}, {"from", FormIdText(r.from)}, {"to", FormIdText(r.to)}}}}
                                .dump());
        }
        for (const auto& o : report.overridden) {
            lines.push_back(nlohmann::ordered_json{{"overridden",
                                                    {{"type", RecordTypeText(o.recordType)},
                                                     {"formId", FormIdText(o.formId)},
                                                     {"kept", ProgramTextToUtf8(o.kept)},
                                                     {"dropped", ProgramTextToUtf8(o.dropped)}}}}
                                .dump());
        }
        lines.push_back(nlohmann::ordered_json{{"records",
                                                {{"unchanged", report.recordsUnchanged},
                                                 {"remapped", report.recordsRemapped},
                                                 {"renumbered", report.renumbered.size()},
                                                 {"overriddenDropped", report.overridden.size()}}}}
                            .dump());
        return lines;
    }
    std::string masters = "masters:";
    for (const std::string& name : MasterNames(report)) masters.append(" ").append(EscapeControlCharacters(name));
    lines.push_back(report.masters.empty() ? "masters: none" : masters);
    for (const auto& r : report.renumbered) {
        lines.push_back(Joined({"renumbered: ", ShownProgramText(r.source), " ", FormIdText(r.from), " -> ",
                                FormIdText(r.to)}));
    }
    for (const auto& o : report.overridden) {
        lines.push_back(Joined({"overridden: ", EscapeControlCharacters(RecordTypeText(o.recordType)), " ",
                                FormIdText(o.formId), " of ", ShownProgramText(o.dropped), " dropped, the one of ",
                                ShownProgramText(o.kept), " kept"}));
    }
    lines.push_back(Joined({"records: ", std::to_string(report.recordsUnchanged), " unchanged, ",
                            std::to_string(report.recordsRemapped), " with remapped FormIDs"}));
    return lines;
}
