#include "cli/NodeListing.h"

#include "app/NodeText.h"
#include "platform/Processors.h"
#include "platform/TerminalText.h"
#include "platform/Windows1252.h"
#include "plugin/Iobject.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <thread>
#include <nlohmann/json.hpp>

namespace {

// Printable ASCII is its own UTF-8 and has nothing to escape: most editor IDs and paths go
// straight into the listing, without a decoded copy.
bool ShowsAsItself(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char byte) { return byte >= 0x20 && byte < 0x7F; });
}

// A listing's text written straight into memory it has made room for, a line at a time, so that a
// line's pieces cost no check and no call each.
class Lines {
public:
    explicit Lines(std::size_t expected) { text_.resize(expected); }
    // Where the next line goes, with room for at least bytes; the line ends at Wrote.
    char* Room(std::size_t bytes) {
        if (text_.size() - used_ < bytes) text_.resize(std::max(2 * text_.size(), used_ + bytes));
        return text_.data() + used_;
    }
    void Wrote(const char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }
    std::string Take() && {
        text_.resize(used_);
        return std::move(text_);
    }

private:
    std::string text_;
    std::size_t used_ = 0;
};

char* Put(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

constexpr std::string_view SizeText = "  (size ", OffsetText = ", offset ";
constexpr std::size_t NumberDigits = 11;  // "-2147483648"
// What a record object adds to its node's line, at most.
constexpr std::size_t ObjectTextSize = SizeText.size() + OffsetText.size() + 2 * NumberDigits + 1;

void AddTextLine(Lines& lines, const TTreeNode& node, const IObj* object) {
    const std::string& text = node.Text();
    const bool asItself = ShowsAsItself(text);
    const std::string escaped = asItself ? std::string() : EscapeControlCharacters(NodeTextToUtf8(node));
    const std::string_view shown = asItself ? std::string_view(text) : std::string_view(escaped);
    const auto indent = 2 * static_cast<std::size_t>(node.Level());
    char* at = std::fill_n(lines.Room(indent + shown.size() + ObjectTextSize + 1), indent, ' ');
    at = Put(at, shown);
    if (object != nullptr) {
        at = std::to_chars(Put(at, SizeText), at + SizeText.size() + NumberDigits, object->GetSize()).ptr;
        at = std::to_chars(Put(at, OffsetText), at + OffsetText.size() + NumberDigits, object->GetOffset()).ptr;
        *at++ = ')';
    }
    *at++ = '\n';
    lines.Wrote(at);
}

void AddJsonLine(Lines& lines, const TTreeNode& node, const IObj* object) {
    nlohmann::ordered_json line = {{"level", node.Level()}, {"text", NodeTextToUtf8(node)}};
    if (object != nullptr) {
        line["size"] = object->GetSize();
        line["offset"] = object->GetOffset();
    }
    const std::string text = line.dump();
    char* at = Put(lines.Room(text.size() + 1), text);
    *at++ = '\n';
    lines.Wrote(at);
}

// The lines of the nodes at the depth-first indexes [from, to).
std::string ListRange(const TTreeNodes& nodes, int from, int to, bool json) {
    // About what a record's line takes, so that a large listing is seldom moved as it grows.
    constexpr std::size_t typicalLine = 48;
    Lines lines(static_cast<std::size_t>(to - from) * typicalLine);
    for (int index = from; index < to; ++index) {
        const TTreeNode& node = *nodes.Item(index);
        const auto* object = static_cast<const IObj*>(node.Data());
        if (json) {
            AddJsonLine(lines, node, object);
        } else {
            AddTextLine(lines, node, object);
        }
    }
    return std::move(lines).Take();
}

}  // namespace

std::vector<std::string> ListNodePieces(const TTreeNodes& nodes, bool json) {
    const int count = nodes.Count();
    if (count == 0) return {};
    // Settles the list's order and its index of nodes: from here on, reading the nodes changes
    // nothing, so a large list's slices are listed side by side.
    nodes.SettleTopLevel(UsableProcessors());
    nodes.Item(count - 1);
    constexpr int linesWorthAThread = 20000;
    const int parts = std::clamp(count / linesWorthAThread, 1, static_cast<int>(std::min(UsableProcessors(), 8u)));
    const auto start = [count, parts](int part) { return static_cast<int>(std::int64_t{count} * part / parts); };
    std::vector<std::string> pieces(static_cast<std::size_t>(parts));
    std::vector<std::thread> helpers;
    for (int part = 1; part < parts; ++part) {
        std::string& piece = pieces[static_cast<std::size_t>(part)];
        const auto list = [&nodes, &piece, from = start(part), to = start(part + 1), json] {
            piece = ListRange(nodes, from, to, json);
        };
        try {
            helpers.emplace_back(list);
        } catch (const std::system_error&) {
            list();  // no thread to be had: listed here
        }
    }
    pieces[0] = ListRange(nodes, 0, start(1), json);
    for (std::thread& helper : helpers) helper.join();
    return pieces;
}

std::string ListNodes(const TTreeNodes& nodes, bool json) {
    std::vector<std::string> pieces = ListNodePieces(nodes, json);
    if (pieces.empty()) return {};
    std::size_t size = 0;
    for (const std::string& piece : pieces) size += piece.size();
    std::string& listing = pieces[0];
    listing.reserve(size);  // once, rather than grown to twice what it holds
    for (std::size_t part = 1; part < pieces.size(); ++part) listing += pieces[part];
    return std::move(listing);
}

void AppendLines(std::string& listing, const std::vector<std::string>& lines) {
    std::size_t size = listing.size();
    for (const std::string& line : lines) size += line.size() + 1;
    listing.reserve(size);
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
