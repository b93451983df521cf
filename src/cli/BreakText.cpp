/*
 * Turns the one break that the structural reader reports into a sentence. ExpectedText first names
 * the container and the bytes found, then picks the wording by the kind of break; the helpers
 * above it build the names that several wordings share. The meaning of the break's size field
 * changes with the kind, so each case has to read it in its own way. The wordings for the file's
 * header record and for a group that is too small come from the shared error texts.
 */
#include "cli/BreakText.h"

#include "format/Layout.h"
#include "messages/ErrorText.h"
#include "platform/Windows1252.h"

namespace {

std::string Str(std::uint64_t value) { return std::to_string(value); }
// docs/behaviour.md: check --json holds the text itself.
// Decoded only: the text report escapes control characters as it writes each line, and JSON
// escapes them itself.
std::string Quoted(std::string_view fileBytes) { return '"' + Windows1252ToUtf8(fileBytes) + '"'; }

// The label is shown only for a top-level group, where it is a record type; for the other groups
// the type number and start byte identify the group.
std::string ContainerName(const ContainerPlace& c) {
    if (c.isFile) return "the file";
    if (c.groupType == TopLevelGroupType)
        return "the top-level " + Quoted(c.label.Text()) + " group at byte " + Str(c.start);
    return "the group of type " + std::to_string(c.groupType) + " at byte " + Str(c.start);
}

std::string ItemName(const ItemPlace& item) {
    return item.isGroup ? "the group" : "the " + Quoted(item.type.Text()) + " record";
}

// Types 2 and 3 give "a group of type 2 or 3"; an empty list means that no group may stand there
// and gives "no group".
std::string GroupTypeList(const std::vector<std::int32_t>& types) {
    std::string list;
    for (std::int32_t type : types) list += (list.empty() ? "" : " or ") + std::to_string(type);
    return list.empty() ? "no group" : "a group of type " + list;
}

}  // namespace

std::string ExpectedText(const StructureBreak& b) {
    const std::string container = ContainerName(b.container);
    const std::string found = Quoted(b.found.Text());
    switch (b.kind) {
        case BreakKind::HeaderRecord:
            return ExpectedText(HeaderRecordBreaks{b.headerProblem, b.at, b.size, b.end, b.fileSize});
        case BreakKind::HeaderCut:
            // Here the size is what is left of the container, not a size that the file declares.
            return "expected a record or group header of 20 bytes, but " + Str(b.size) + " bytes remain of " + container;
        case BreakKind::NotAHeader:
            return "expected a record or group header, found " + found;
        case BreakKind::GroupTooSmall:
            return GroupTooSmallText(b.size);
        case BreakKind::GroupOverruns:
            // A group's declared size includes its own header, so its end is simply start plus
            // size: a group at byte 100 that declares 50 bytes reaches byte 150.
            return "expected a group that ends by byte " + Str(b.container.end) + " (the end of " + container +
                   "), but this group declares " + Str(b.size) + " bytes, reaching byte " + Str(b.at + b.size);
        case BreakKind::GroupTypeNotAllowed:
            return "expected " + GroupTypeList(b.allowedGroupTypes) + " inside " + container + ", found a group of type " +
                   std::to_string(b.foundGroupType);
        case BreakKind::LabelNotARecordType:
            return "expected a record type as the label of a top-level group, found " + found;
        case BreakKind::RecordAtTopLevel:
            return "expected a top-level group \"GRUP\", found a " + found + " record";
        case BreakKind::RecordOfWrongType:
            return "expected a " + Quoted(b.container.label.Text()) + " record in " + container + ", found a " + found +
                   " record";
        case BreakKind::RecordOverruns:
            // A record's declared size leaves out its header, which has to be added: with a header
            // of 20 bytes, a record at byte 100 that declares 50 data bytes reaches byte 170.
            return "expected a record that ends by byte " + Str(b.container.end) + " (the end of " + container +
                   "), but this " + found + " record declares " + Str(b.size) + " data bytes, reaching byte " +
                   Str(b.at + RecordHeaderSize + b.size);
        case BreakKind::ItemEndsElsewhere:
            return "expected the end of " + ItemName(b.item) + " that starts at byte " + Str(b.item.start) +
                   ": the next header begins here, " + Str(b.distance) + (b.distance == 1 ? " byte " : " bytes ") +
                   (b.before ? "before" : "after") + " the end it declares (byte " + Str(b.at) + ")";
    }
    // Reached only by a kind that has no case above, which then gives an empty text.
    return {};
}
