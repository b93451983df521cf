#include "cli/NodeListing.h"

#include "app/NodeText.h"
#include "platform/TerminalText.h"
#include "platform/Windows1252.h"
#include "plugin/Iobject.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

std::string NodeLine(const TTreeNode& node, const std::string& text, bool json) {
    const auto* object = static_cast<const IObj*>(node.Data());
    if (json) {
        nlohmann::ordered_json line = {{"level", node.Level()}, {"text", text}};
        if (object != nullptr) {
            line["size"] = object->GetSize();
            line["offset"] = object->GetOffset();
        }
        return line.dump();
    }
    std::string line = std::string(2 * static_cast<std::size_t>(node.Level()), ' ') + EscapeControlCharacters(text);
    if (object != nullptr)
        line +=
            "  (size " + std::to_string(object->GetSize()) + ", offset " + std::to_string(object->GetOffset()) + ")";
    return line;
}

}  // namespace

std::vector<std::string> ListNodes(const TTreeNodes& nodes, bool json) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(nodes.Count()));
    for (const TTreeNode* node = nodes.GetFirstNode(); node != nullptr; node = node->GetNext())
        lines.push_back(NodeLine(*node, NodeTextToUtf8(*node), json));
    return lines;
}

std::string StatusLine(const std::string& status, bool json) {
    if (json) return nlohmann::ordered_json{{"status", ProgramTextToUtf8(status)}}.dump();
    return "status: " + ShownProgramText(status);
}

void PrintReport(const std::vector<std::string>& nodeLines, const std::string& status,
                 const std::vector<std::string>& errors, bool json, std::ostream& out, std::ostream& err) {
    for (const std::string& line : nodeLines) out << line << '\n';
    out << StatusLine(status, json) << '\n';
    for (const std::string& error : errors) err << "torvex-cli: " << ShownProgramText(error) << '\n';
}
