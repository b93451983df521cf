#include "merge/GameReadyReportText.h"

#include "format/Tag.h"
#include "formids/MessageText.h"
#include "platform/Windows1252.h"

namespace {

// Names from a file's header are its bytes; names of the sources are the program's own text.
std::string MasterList(const std::vector<std::string>& masters) {
    if (masters.empty()) return "none";
    std::string list;
    for (const std::string& master : masters) list += (list.empty() ? "" : ", ") + Windows1252ToUtf8(master);
    return list;
}

std::string OrderText(const GameReadyReport& report) {
    std::string text = "the order they were opened";
    if (report.order == MergeOrder::Game) text = "the game's load order";
    if (report.order == MergeOrder::LoadOrder) text = "the load order of the plugins list " + report.loadOrderList;
    if (report.reordered) text += ", not the order they were opened";
    return text;
}

// The references the merge could not keep, by kind: each kind's heading.
struct ReferenceKind {
    const std::vector<GameReadyReport::References> GameReadyReport::*list;
    const char* heading;
};
constexpr ReferenceKind kReferenceKinds[] = {
    {&GameReadyReport::brokenByPartialMerge, "References into groups left out, by the type of the record holding them"},
    {&GameReadyReport::unresolved, "References to no record, by the type of the record holding them"},
    {&GameReadyReport::pastMasters, "FormIDs past their source's master list, taken as its own"},
};

std::string Counted(const std::string& heading, std::size_t count) {
    return heading + " (" + std::to_string(count) + ")" + (count == 0 ? ": none" : ":");
}

}  // namespace

std::vector<std::string> GameReadyReportLines(const GameReadyReport& report, const std::string& target,
                                              const std::string& mapPath) {
    std::vector<std::string> lines;
    lines.push_back("Merged into: " + target);
    lines.push_back("Merge map: " + (mapPath.empty() ? std::string("none written") : mapPath));
    lines.push_back("Order of the sources: " + OrderText(report));
    lines.emplace_back();
    lines.push_back(Counted("Sources, in that order", report.sources.size()));
    for (std::size_t s = 0; s < report.sources.size(); ++s) {
        const GameReadyReport::Source& source = report.sources[s];
        lines.push_back("  " + std::to_string(s + 1) + ". " + source.name + " (masters: " + MasterList(source.masters) + ")");
    }
    lines.emplace_back();
    lines.push_back(Counted("Masters of the merged file", report.masters.size()));
    for (std::size_t m = 0; m < report.masters.size(); ++m)
        lines.push_back("  " + HexText(static_cast<std::uint32_t>(m), 2) + " " + Windows1252ToUtf8(report.masters[m]));
    lines.emplace_back();
    lines.push_back(Counted("Objects renumbered", report.renumbered.size()));
    for (const GameReadyReport::Renumbered& r : report.renumbered) {  // maybe every object: each line in one piece
        std::string& line = lines.emplace_back();
        line.reserve(r.source.size() + 24);
        line.append("  ").append(r.source).append(" ");
        AppendHexText(line, r.from, 8);
        line.append(" -> ");
        AppendHexText(line, r.to, 8);
    }
    lines.emplace_back();
    lines.push_back(Counted("Overridden records dropped", report.overridden.size()));
    for (const GameReadyReport::Overridden& o : report.overridden) {
        lines.push_back("  " + Windows1252ToUtf8(o.recordType.Text()) + " " + HexText(o.formId, 8) + " of " +
                        o.dropped + " dropped, the one of " + o.kept + " kept");
    }
    if (!report.gone.empty()) {  // only a merge that keeps an earlier merge's FormIDs has any
        lines.emplace_back();
        lines.push_back(Counted("Objects of the earlier merge that this one no longer holds", report.gone.size()));
        for (const GameReadyReport::Gone& g : report.gone)
            lines.push_back("  " + g.type + " " + HexText(g.formId, 8) + " of " + Windows1252ToUtf8(g.source));
    }
    for (const ReferenceKind& kind : kReferenceKinds) {
        const std::vector<GameReadyReport::References>& references = report.*kind.list;
        if (references.empty()) continue;  // the merge kept every reference of this kind
        lines.emplace_back();
        lines.push_back(Counted(kind.heading, references.size()));
        for (const GameReadyReport::References& r : references) {
            const std::string type = Windows1252ToUtf8(r.recordType.Text());
            lines.push_back("  " + type + ": " + std::to_string(r.count) + ", the first " + HexText(r.reference, 8) + " of " +
                            r.source + " in " + type + " " + HexText(r.record, 8));
        }
    }
    lines.emplace_back();
    lines.push_back("Counts:");
    lines.push_back("  records written as read: " + std::to_string(report.recordsUnchanged));
    lines.push_back("  records written with remapped FormIDs: " + std::to_string(report.recordsRemapped));
    lines.push_back("  objects renumbered: " + std::to_string(report.renumbered.size()));
    lines.push_back("  overridden records dropped: " + std::to_string(report.overridden.size()));
    lines.push_back("  records and groups in the merged file: " + std::to_string(report.recordsAndGroups));
    lines.push_back("  children groups without their parent record: " + std::to_string(report.childrenWithoutParent));
    return lines;
}
