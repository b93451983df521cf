#include "cli/GameReadyListing.h"

#include "cli/FormIdText.h"
#include "formids/MessageText.h"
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

std::vector<std::string> SourceNames(const GameReadyReport& report) {
    std::vector<std::string> names;
    for (const GameReadyReport::Source& source : report.sources) names.push_back(ProgramTextToUtf8(source.name));
    return names;
}

// The kinds of references the merge could not keep, each with its key in JSON and its words.
struct ReferenceKind {
    const std::vector<GameReadyReport::References> GameReadyReport::*list;
    const char* key;
    const char* words;
};
constexpr ReferenceKind kReferenceKinds[] = {
    {&GameReadyReport::brokenByPartialMerge, "referencesIntoGroupsLeftOut", "references into groups left out"},
    {&GameReadyReport::unresolved, "referencesToNoRecord", "references to no record"},
    {&GameReadyReport::pastMasters, "formIdsPastTheMasterList", "FormIDs past the master list, taken as own"},
};

std::string OrderLine(const GameReadyReport& report) {
    std::string line = "order: " + std::string(MergeOrderName(report.order));
    if (!report.loadOrderList.empty()) line += " from " + ShownProgramText(report.loadOrderList);
    if (report.reordered) line += ", not the opening order";
    line += ":";
    for (std::size_t s = 0; s < report.sources.size(); ++s) line += (s == 0 ? " " : ", ") + ShownProgramText(report.sources[s].name);
    return line;
}

}  // namespace

std::vector<std::string> ListGameReadyReport(const GameReadyReport& report, bool json) {
    std::vector<std::string> lines;
    if (json) {
        nlohmann::ordered_json order{{"used", std::string(MergeOrderName(report.order))}};
        if (!report.loadOrderList.empty()) order["list"] = ProgramTextToUtf8(report.loadOrderList);
        order["sources"] = SourceNames(report);
        order["differsFromOpening"] = report.reordered;
        lines.push_back(nlohmann::ordered_json{{"order", order}}.dump());
        lines.push_back(nlohmann::ordered_json{{"masters", MasterNames(report)}}.dump());
        for (const auto& r : report.renumbered) {
            lines.push_back(nlohmann::ordered_json{
                {"renumbered",
                 {{"source", ProgramTextToUtf8(r.source)}, {"from", FormIdText(r.from)}, {"to", FormIdText(r.to)}}}}
                                .dump());
        }
        for (const auto& o : report.overridden) {
            lines.push_back(nlohmann::ordered_json{{"overridden",
                                                    {{"type", Windows1252ToUtf8(o.recordType.Text())},
                                                     {"formId", FormIdText(o.formId)},
                                                     {"kept", ProgramTextToUtf8(o.kept)},
                                                     {"dropped", ProgramTextToUtf8(o.dropped)}}}}
                                .dump());
        }
        for (const auto& g : report.gone) {
            lines.push_back(nlohmann::ordered_json{{"gone",
                                                    {{"type", g.type},
                                                     {"formId", FormIdText(g.formId)},
                                                     {"source", Windows1252ToUtf8(g.source)}}}}
                                .dump());
        }
        for (const ReferenceKind& kind : kReferenceKinds) {
            for (const auto& r : report.*kind.list) {
                lines.push_back(nlohmann::ordered_json{{kind.key,
                                                        {{"type", Windows1252ToUtf8(r.recordType.Text())},
                                                         {"count", r.count},
                                                         {"first",
                                                          {{"source", ProgramTextToUtf8(r.source)},
                                                           {"record", FormIdText(r.record)},
                                                           {"formId", FormIdText(r.reference)}}}}}}
                                    .dump());
            }
        }
        lines.push_back(nlohmann::ordered_json{{"records",
                                                {{"unchanged", report.recordsUnchanged},
                                                 {"remapped", report.recordsRemapped},
                                                 {"renumbered", report.renumbered.size()},
                                                 {"overriddenDropped", report.overridden.size()},
                                                 {"childrenWithoutParent", report.childrenWithoutParent}}}}
                            .dump());
        return lines;
    }
    lines.push_back(OrderLine(report));
    std::string masters = "masters:";
    for (const std::string& name : MasterNames(report)) masters.append(" ").append(EscapeControlCharacters(name));
    lines.push_back(report.masters.empty() ? "masters: none" : masters);
    // One line for each object renumbered, which may be every object: the source's name shown
    // once for its run of lines, each line made in one piece.
    const std::string* named = nullptr;
    std::string shown;
    for (const auto& r : report.renumbered) {
        if (named == nullptr || *named != r.source) {
            named = &r.source;
            shown = ShownProgramText(r.source);
        }
        std::string& line = lines.emplace_back();
        line.reserve(shown.size() + 36);
        line.append("renumbered: ").append(shown).append(" ");
        AppendHexText(line, r.from);
        line.append(" -> ");
        AppendHexText(line, r.to);
    }
    for (const auto& o : report.overridden) {
        lines.push_back(Joined({"overridden: ", EscapeControlCharacters(Windows1252ToUtf8(o.recordType.Text())), " ",
                                FormIdText(o.formId), " of ", ShownProgramText(o.dropped), " dropped, the one of ",
                                ShownProgramText(o.kept), " kept"}));
    }
    // The earlier merge's FormIDs, its names from its map.
    for (const auto& g : report.gone) {
        lines.push_back(Joined({"gone: ", EscapeControlCharacters(g.type), " ", FormIdText(g.formId), " of ",
                                EscapeControlCharacters(Windows1252ToUtf8(g.source)),
                                ", which the earlier merge held"}));
    }
    for (const ReferenceKind& kind : kReferenceKinds) {
        for (const auto& r : report.*kind.list) {
            const std::string type = EscapeControlCharacters(Windows1252ToUtf8(r.recordType.Text()));
            lines.push_back(Joined({kind.words, ": ", type, " ", std::to_string(r.count), ", the first ",
                                    FormIdText(r.reference), " of ", ShownProgramText(r.source), " in ", type, " ",
                                    FormIdText(r.record)}));
        }
    }
    if (report.childrenWithoutParent > 0) {
        lines.push_back(Joined({"children groups without their parent record: ",
                                std::to_string(report.childrenWithoutParent)}));
    }
    lines.push_back(Joined({"records: ", std::to_string(report.recordsUnchanged), " unchanged, ",
                            std::to_string(report.recordsRemapped), " with remapped FormIDs"}));
    return lines;
}
