#include "cli/GameReadyListing.h"

#include "formids/MessageText.h"
#include "platform/TerminalText.h"
#include "platform/Windows1252.h"

#include <cstring>
#include <vector>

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

// Each line ended, at the end of the listing.
class Lines {
public:
    explicit Lines(std::string& listing) : listing_(listing) {}
    void Add(const std::string& line) { listing_.append(line).push_back('\n'); }

private:
    std::string& listing_;
};

}  // namespace

void AppendGameReadyReport(std::string& listing, const GameReadyReport& report, bool json) {
    Lines lines(listing);
    if (json) {
        nlohmann::ordered_json order{{"used", std::string(MergeOrderName(report.order))}};
        if (!report.loadOrderList.empty()) order["list"] = ProgramTextToUtf8(report.loadOrderList);
        order["sources"] = SourceNames(report);
        order["differsFromOpening"] = report.reordered;
        lines.Add(nlohmann::ordered_json{{"order", order}}.dump());
        lines.Add(nlohmann::ordered_json{{"masters", MasterNames(report)}}.dump());
        for (const auto& r : report.renumbered) {
            lines.Add(nlohmann::ordered_json{
                {"renumbered",
                 {{"source", ProgramTextToUtf8(r.source)}, {"from", HexText(r.from)}, {"to", HexText(r.to)}}}}
                          .dump());
        }
        for (const auto& o : report.overridden) {
            lines.Add(nlohmann::ordered_json{{"overridden",
                                              {{"type", Windows1252ToUtf8(o.recordType.Text())},
                                               {"formId", HexText(o.formId)},
                                               {"kept", ProgramTextToUtf8(o.kept)},
                                               {"dropped", ProgramTextToUtf8(o.dropped)}}}}
                          .dump());
        }
        for (const auto& g : report.gone) {
            lines.Add(nlohmann::ordered_json{{"gone",
                                              {{"type", g.type},
                                               {"formId", HexText(g.formId)},
                                               {"source", Windows1252ToUtf8(g.source)}}}}
                          .dump());
        }
        for (const ReferenceKind& kind : kReferenceKinds) {
            for (const auto& r : report.*kind.list) {
                lines.Add(nlohmann::ordered_json{{kind.key,
                                                  {{"type", Windows1252ToUtf8(r.recordType.Text())},
                                                   {"count", r.count},
                                                   {"first",
                                                    {{"source", ProgramTextToUtf8(r.source)},
                                                     {"record", HexText(r.record)},
                                                     {"formId", HexText(r.reference)}}}}}}
                              .dump());
            }
        }
        lines.Add(nlohmann::ordered_json{{"records",
                                          {{"unchanged", report.recordsUnchanged},
                                           {"remapped", report.recordsRemapped},
                                           {"renumbered", report.renumbered.size()},
                                           {"overriddenDropped", report.overridden.size()},
                                           {"childrenWithoutParent", report.childrenWithoutParent}}}}
                      .dump());
        return;
    }
    lines.Add(OrderLine(report));
    std::string masters = "masters:";
    for (const std::string& name : MasterNames(report)) masters.append(" ").append(EscapeControlCharacters(name));
    lines.Add(report.masters.empty() ? "masters: none" : masters);
    // One line for each object renumbered, which may be every object: the source's name shown
    // once for its run of lines, each line made where it goes.
    std::size_t renumberedBytes = 0;  // "renumbered: NAME 0100ABCD -> 0100ABCE\n", as the names read
    for (const auto& r : report.renumbered) renumberedBytes += r.source.size() + 34;
    listing.reserve(listing.size() + renumberedBytes + 4096);  // once, not grown to twice its size
    const std::string* named = nullptr;
    std::string start;  // "renumbered: NAME "
    for (const auto& r : report.renumbered) {
        if (named == nullptr || *named != r.source) {
            named = &r.source;
            start = Joined({"renumbered: ", ShownProgramText(r.source), " "});
        }
        char ids[2 * HexTextLength + 5];  // "0100ABCD -> 0100ABCE\n"
        char* end = WriteHexText(ids, r.from);
        std::memcpy(end, " -> ", 4);
        end = WriteHexText(end + 4, r.to);
        *end++ = '\n';
        listing.append(start).append(ids, static_cast<std::size_t>(end - ids));
    }
    for (const auto& o : report.overridden) {
        lines.Add(Joined({"overridden: ", EscapeControlCharacters(Windows1252ToUtf8(o.recordType.Text())), " ",
                          HexText(o.formId), " of ", ShownProgramText(o.dropped), " dropped, the one of ",
                          ShownProgramText(o.kept), " kept"}));
    }
    // The earlier merge's FormIDs, its names from its map.
    for (const auto& g : report.gone) {
        lines.Add(Joined({"gone: ", EscapeControlCharacters(g.type), " ", HexText(g.formId), " of ",
                          EscapeControlCharacters(Windows1252ToUtf8(g.source)),
                          ", which the earlier merge held"}));
    }
    for (const ReferenceKind& kind : kReferenceKinds) {
        for (const auto& r : report.*kind.list) {
            const std::string type = EscapeControlCharacters(Windows1252ToUtf8(r.recordType.Text()));
            lines.Add(Joined({kind.words, ": ", type, " ", std::to_string(r.count), ", the first ",
                              HexText(r.reference), " of ", ShownProgramText(r.source), " in ", type, " ",
                              HexText(r.record)}));
        }
    }
    if (report.childrenWithoutParent > 0) {
        lines.Add(Joined({"children groups without their parent record: ",
                          std::to_string(report.childrenWithoutParent)}));
    }
    lines.Add(Joined({"records: ", std::to_string(report.recordsUnchanged), " unchanged, ",
                      std::to_string(report.recordsRemapped), " with remapped FormIDs"}));
}
