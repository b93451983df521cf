#include "cli/Commands.h"
#include "cli/NodeListing.h"
#include "format/Tag.h"
#include "formids/MessageText.h"
#include "merge/OutputName.h"
#include "merge/RetargetFile.h"
#include "platform/TerminalText.h"
#include "platform/Windows1252.h"

#include <nlohmann/json.hpp>

namespace {

// Names in the report are the files' bytes.
std::vector<std::string> FileNames(const std::vector<std::string>& names) {
    std::vector<std::string> decoded;
    for (const std::string& name : names) decoded.push_back(Windows1252ToUtf8(name));
    return decoded;
}

std::string Words(const std::string& label, const std::vector<std::string>& names) {
    std::string line = label + ":";
    for (const std::string& name : FileNames(names)) line.append(" ").append(EscapeControlCharacters(name));
    return names.empty() ? label + ": none" : line;
}

// "GLOB 01000BBB at byte 118", or "the label of a group of type 6 at byte 200".
std::string PlaceText(const RetargetPlace& place) {
    const std::string at = " at byte " + std::to_string(place.offset);
    if (place.group) return "the label of a group of type " + std::to_string(place.type) + at;
    return EscapeControlCharacters(Windows1252ToUtf8(Tag(place.type).Text())) + " " + HexText(place.formId) + at;
}

nlohmann::ordered_json PlaceJson(const RetargetPlace& place) {
    if (place.group) return {{"group", {{"groupType", place.type}, {"offset", place.offset}}}};
    return {{"record",
             {{"type", Windows1252ToUtf8(Tag(place.type).Text())},
              {"formId", HexText(place.formId)},
              {"offset", place.offset}}}};
}

std::vector<std::string> ListReport(const RetargetReport& report, bool json) {
    std::vector<std::string> lines;
    if (json) {
        lines.push_back(nlohmann::ordered_json{{"sources", FileNames(report.sourcesNamed)}}.dump());
        lines.push_back(nlohmann::ordered_json{{"masters", FileNames(report.masters)}}.dump());
        if (report.pluginMaster) {
            lines.push_back(nlohmann::ordered_json{{"warning",
                                                    {{"kind", "masterOnPlugin"},
                                                     {"master", Windows1252ToUtf8(*report.pluginMaster)}}}}
                                .dump());
        }
        for (const auto& r : report.renumbered) {
            lines.push_back(nlohmann::ordered_json{{"renumbered",
                                                    {{"source", Windows1252ToUtf8(r.source)},
                                                     {"from", HexText(r.from)},
                                                     {"to", HexText(r.to)},
                                                     {"references", r.references}}}}
                                .dump());
        }
        for (const auto& d : report.dangling) {
            nlohmann::ordered_json dangling{{"source", Windows1252ToUtf8(d.source)}, {"formId", HexText(d.formId)}};
            dangling.update(PlaceJson(d.place));
            dangling["meetsAnotherObject"] = d.meetsAnother;
            lines.push_back(nlohmann::ordered_json{{"dangling", dangling}}.dump());
        }
        lines.push_back(nlohmann::ordered_json{{"records",
                                                {{"unchanged", report.recordsUnchanged},
                                                 {"retargeted", report.recordsRetargeted},
                                                 {"groupLabelsRetargeted", report.groupLabelsRetargeted}}}}
                            .dump());
        return lines;
    }
    lines.push_back(Words("sources", report.sourcesNamed));
    lines.push_back(Words("masters", report.masters));
    for (const std::string& warning : RetargetWarnings(report)) lines.push_back(EscapeControlCharacters(warning));
    for (const auto& r : report.renumbered) {
        lines.push_back("renumbered: " + EscapeControlCharacters(Windows1252ToUtf8(r.source)) + " " +
                        HexText(r.from) + " -> " + HexText(r.to) + " (" + std::to_string(r.references) +
                        (r.references == 1 ? " reference)" : " references)"));
    }
    for (const auto& d : report.dangling) {
        lines.push_back("dangling: " + HexText(d.formId) + " into " +
                        EscapeControlCharacters(Windows1252ToUtf8(d.source)) + ", in " + PlaceText(d.place) +
                        (d.meetsAnother ? "; kept, it would point at another object of the merged file" : ""));
    }
    lines.push_back("records: " + std::to_string(report.recordsUnchanged) + " unchanged, " +
                    std::to_string(report.recordsRetargeted) +
                    " retargeted; group labels: " + std::to_string(report.groupLabelsRetargeted) + " retargeted");
    return lines;
}

}  // namespace

int RunRetarget(const RetargetOptions& options, std::ostream& out, std::ostream& err) {
    if (!NamesAFile(options.output)) {
        err << "torvex-cli retarget: -o \"" << ShownProgramText(options.output)
            << "\" names no file: NEW must end in a file's name\n";
        return kExitUsage;
    }
    OutputFiles files;
    const RetargetFileOutcome outcome =
        RetargetPluginFile({options.map, options.plugin, options.output, options.keepDangling}, files);
    std::string listing;
    if (outcome.kind != RetargetFileOutcome::Kind::Failed)
        AppendLines(listing, ListReport(outcome.report, options.json));
    PrintReport(listing, RetargetStatus(outcome), {}, options.json, out, err);
    return outcome.kind == RetargetFileOutcome::Kind::Written ? kExitOk : kExitFailed;
}
