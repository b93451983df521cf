#include "cli/NodeListing.h"

#include "app/NodeText.h"
#include "platform/TerminalText.h"
#include "platform/Windows1252.h"
#include "plugin/Iobject.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

namespace {

// Printable ASCII is its own UTF-8 and has nothing to escape: most editor IDs and paths go
// straight into the listing, without a decoded copy.
bool ShowsAsItself(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char byte) { return byte >= 0x20 && byte < 0x7F; });
}

void AppendNumber(std::string& listing, std::int32_t value) {
    char digits[12];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    listing.append(digits, static_cast<std::size_t>(end - digits));
}

void AppendTextLine(std::string& listing, const TTreeNode& node, const IObj* object) {
    listing.append(2 * static_cast<std::size_t>(node.Level()), ' ');
    if (ShowsAsItself(node.Text())) {
        listing += node.Text();
    } else {
        listing += EscapeControlCharacters(NodeTextToUtf8(node));
    }
    if (object != nullptr) {
        listing += "  (size ";
        AppendNumber(listing, object->GetSize());
        listing += ", offset ";
        AppendNumber(listing, object->GetOffset());
        listing += ')';
    }
    listing += '\n';
}

void AppendJsonLine(std::string& listing, const TTreeNode& node, const IObj* object) {
    nlohmann::ordered_json line = {{"level", node.Level()}, {"text", NodeTextToUtf8(node)}};
    if (object != nullptr) {
        line["size"] = object->GetSize();
        line["offset"] = object->GetOffset();
    }
    listing += line.dump();
    listing += '\n';
}

}  // namespace

std::string ListNodes(const TTreeNodes& nodes, bool json) {
    std::string listing;
    // About what a record's line takes, so that a large tree's listing is seldom moved as it grows.
    constexpr std::size_t typicalLine = 48;
    listing.reserve(static_cast<std::size_t>(nodes.Count()) * typicalLine);
    for (const TTreeNode* node = nodes.GetFirstNode(); node != nullptr; node = node->GetNext()) {
        const auto* object = static_cast<const IObj*>(node->Data());
        if (json) {
            AppendJsonLine(listing, *node, object);
        } else {
            AppendTextLine(listing, *node, object);
        }
    }
    return listing;
}

void AppendLines(std::string& listing, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        listing += line;
        listing += '\n';
    }
}

std::string StatusLine(const std::string& status, bool json) {
    if (json) return nlohmann::ordered_json{{"status", ProgramTextToUtf8(status)}}.dump();
    return "status: " + ShownProgramText(status);
}

void PrintReport(std::string_view listing, const std::string& status, const std::vector<std::string>& errors,
                 bool json, std::ostream& out, std::ostream& err) {
    out.write(listing.data(), static_cast<std::streamsize>(listing.size()));
    out << StatusLine(status, json) << '\n';
    for (const std::string& error : errors) err << "torvex-cli: " << ShownProgramText(error) << '\n';
}
