/*
 * Words each finding as one line of English, and names its kind in the plural for the line that
 * replaces the findings cut from a long list. Each kind has a pair of overloads, Line and More,
 * and std::visit picks between them by the type the finding holds. Line reads the finding's data,
 * while More ignores it and goes by the type alone. Tags, editor IDs and master names pass through
 * ShownText or Quoted on their way into a line, whereas file paths are joined as they are.
 */
#include "cli/FindingText.h"

#include "cli/BreakText.h"
#include "cli/GameText.h"
#include "cli/ShownText.h"
#include "format/Compression.h"
#include "formids/MessageText.h"
#include "messages/ErrorText.h"

namespace {

std::string Str(std::uint64_t value) { return std::to_string(value); }
std::string Type(Tag type) { return ShownText(type.Text()); }

// Only a count of 1 takes the singular, so 0 gives "0 records". The two forms may carry more than
// a noun, which lets a verb agree as well.
std::string Plural(std::uint64_t count, const std::string& one, const std::string& many) {
    return Str(count) + " " + (count == 1 ? one : many);
}

// The places of records that share a key, the first five of them.
std::string Places(const std::vector<RecordEntry>& records) {
    std::string text;
    for (std::size_t i = 0; i < records.size() && i < 5; ++i)
        text += (i ? ", " : "") + Type(records[i].type) + " at byte " + Str(records[i].offset);
    // Exactly five records are listed without dots; a sixth is not named but adds ", ..." to the
    // end.
    return records.size() > 5 ? text + ", ..." : text;
}

// Begins with a comma so that it can be appended straight after a count, as in "3 records, the
// first ...".
std::string First(const RecordEntry& r) {
    return ", the first " + Type(r.type) + " " + HexText(r.formId) + " at byte " + Str(r.offset);
}

std::string List(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) text += (text.empty() ? "" : ", ") + path;
    return text;
}

std::string Masters(std::uint32_t count) { return Plural(count, "master", "masters"); }

std::string Line(const UnreadableFile& f) { return "Cannot open " + ErrorText(PathError{f.path, f.error}); }
const char* More(const UnreadableFile&) { return "files that cannot be read"; }

std::string Line(const NotOblivion& f) { return "format: " + GameDescription(f.game) + "; it is not checked further"; }
const char* More(const NotOblivion&) { return "files of another format"; }

std::string Line(const BrokenStructure& f) {
    return "structure: broken at byte " + Str(f.at.offset) + ": " + ExpectedText(f.at);
}
const char* More(const BrokenStructure&) { return "breaks"; }

std::string Line(const CountDiffers& f) {
    // The header's number covers records and groups together, so it is set against their sum: 10
    // records and 2 groups read as "holds 12 (10 records, 2 groups)".
    return "header: declares " + Plural(f.declared, "record or group", "records and groups") + ", but the file holds " +
           Str(f.records + f.groups) + " (" + Plural(f.records, "record", "records") + ", " +
           Plural(f.groups, "group", "groups") + ")";
}
const char* More(const CountDiffers&) { return "counts"; }

std::string Line(const UnresolvedModIndex& f) {
    return "FormIDs of mod index " + HexText(f.modIndex, 2) + " name no master (the file names " +
           Masters(f.mastersNamed) + "): " + Plural(f.records, "record", "records") + First(f.first);
}
const char* More(const UnresolvedModIndex&) { return "mod indexes that name no master"; }

// The number of masters doubles as the file's own mod index, because masters take the indexes from
// 0 up and the file comes after them. With two masters, 0 and 1 are theirs and 2 is the file's
// own. That is why mastersNamed is printed as a count in one case and as an index in the other.
std::string Line(const BrokenReferences& f) {
    const std::string what =
        f.problem == ReferenceProblem::NamesNoMaster
            ? "name no master (the file names " + Masters(f.mastersNamed) + ")"
            : "point to no record of the file (mod index " + HexText(f.mastersNamed, 2) + " is its own)";
    // The record type appears twice on purpose: first for the whole kind of reference, then for
    // the one record that holds the first example.
    return Type(f.recordType) + " " + Type(f.subrecord) + " references " + what + ": " + Str(f.count) + ", the first " +
           HexText(f.firstFormId) + " in " + Type(f.recordType) + " " + HexText(f.firstRecordFormId) +
           " at byte " + Str(f.firstRecordOffset) + ", data offset " + Str(f.firstDataOffset);
}
const char* More(const BrokenReferences&) { return "kinds of broken references"; }

std::string Line(const UninflatableRecords& f) {
    return "compressed records whose data does not inflate: " + Str(f.records) + ", the first at byte " +
           Str(f.firstOffset);
}
const char* More(const UninflatableRecords&) { return "compressed records that do not inflate"; }

std::string Line(const OversizedRecords& f) {
    return "compressed records too large to inflate: " + Str(f.records) + First(f.first) + " " +
           OversizedDeclarationText(f.firstDeclared);
}
const char* More(const OversizedRecords&) { return "compressed records too large to inflate"; }

std::string Line(const DuplicateFormId& f) {
    return "FormID " + HexText(f.formId) + " is on " + Str(f.records.size()) + " records: " + Places(f.records);
}
const char* More(const DuplicateFormId&) { return "duplicated FormIDs"; }

std::string Line(const RepeatedGroup& f) {
    std::string places;
    // Every offset is listed here, unlike in Places, which stops after five.
    for (std::uint64_t o : f.offsets) places += (places.empty() ? "" : ", ") + Str(o);
    return "top-level group " + Quoted(f.label.Text()) + " appears " + Str(f.offsets.size()) + " times, at bytes " +
           places;
}
const char* More(const RepeatedGroup&) { return "repeated top-level groups"; }

std::string Line(const DuplicateEditorId& f) {
    return "editor ID " + Quoted(f.editorId) + " is on " + Str(f.records.size()) + " " + Type(f.type) +
           " records: " + Places(f.records);
}
const char* More(const DuplicateEditorId&) { return "repeated editor IDs"; }

// Gives only the middle of the sentence that Line builds for a merge loss. For example, three
// NotFound records in a WEAP group give "3 WEAP records the word walk does not find".
// GroupNotShown is named in the switch for completeness, since Line returns before calling this
// for it; OtherType takes the wording after the switch.
std::string LossText(const MergeLoss& f) {
    const std::string type = Type(f.groupLabel);
    switch (f.kind) {
        case LossKind::WorldChildren:
            return Plural(f.count, "nested child of worlds", "nested children of worlds");
        case LossKind::CellChildren:
            return Plural(f.count, "nested child of cells", "nested children of cells");
        case LossKind::TopicChildren:
            return Plural(f.count, "nested child of topics", "nested children of topics");
        case LossKind::NotFound:
            return Plural(f.count, type + " record", type + " records") + " the word walk does not find";
        case LossKind::NoWorldObject:
            return Plural(f.count, type + " record", type + " records") + " the word walk makes no world object of";
        case LossKind::GroupNotShown:
        case LossKind::OtherType:
            break;
    }
    return Plural(f.count, "record", "records") + " of another type than " + type;
}

std::string Line(const MergeLoss& f) {
    const std::string where = "top-level group " + Quoted(f.groupLabel.Text()) + " at byte " + Str(f.groupOffset);
    // A group without a node cannot be dropped on the merge list at all, so it needs a sentence
    // about the whole group instead of one about what a merge of it leaves out.
    if (f.kind == LossKind::GroupNotShown) {
        return where + ": the file browser shows no node for it, so no merge carries its " +
               Plural(f.count, "record", "records") + First(f.first);
    }
    // Two cell children read as "... at byte N: a merge of it leaves out 2 nested children of
    // cells, the first ...: a game-ready merge keeps them".
    return where + ": a merge of it leaves out " + LossText(f) + First(f.first) + ": a game-ready merge keeps them";
}
const char* More(const MergeLoss&) { return "kinds of records a merge leaves out"; }

std::string Line(const SharedFormId& f) { return "FormID " + HexText(f.formId) + " is defined in " + List(f.files); }
const char* More(const SharedFormId&) { return "FormIDs defined in more than one file"; }

std::string Line(const SharedEditorId& f) {
    return "editor ID " + Quoted(f.editorId) + " (" + Type(f.type) + ") is defined in " + List(f.files);
}
const char* More(const SharedEditorId&) { return "editor IDs defined in more than one file"; }

std::string Line(const LostMaster& f) {
    return "master " + Quoted(f.name) + " (named by " + List(f.namedBy) +
           ") is not named by a merged file: " + Str(f.records) +
           (f.records == 1 ? " record that refers" : " records that refer") + " to it will point elsewhere";
}
const char* More(const LostMaster&) { return "masters"; }

std::string Line(const UnusedMaster& f) {
    return "master " + Quoted(f.name) + " (named by " + List(f.namedBy) +
           ") is not named by a merged file; no record refers to it";
}
// The same word as for LostMaster, so a list that mixes the two kinds ends alike whichever of them
// is passed to MoreFindingsLine.
const char* More(const UnusedMaster&) { return "masters"; }

std::string Line(const OwnRecordsWithoutMaster& f) {
    return f.file + ": " + Str(f.records) + " of its own records carry mod index " + HexText(f.modIndex, 2) +
           ", which a merged file names no master for";
}
const char* More(const OwnRecordsWithoutMaster&) { return "files"; }

// Differs from List in escaping each entry, as these are names of plugin files taken from the data
// rather than paths.
std::string Names(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + ShownText(name);
    return text;
}

std::string Line(const NeedsRetarget& f) {
    // The line grows in steps. The masters and the renumbered count are there even when that count
    // is 0, while dangling references and a reason against retargeting are added only when there
    // are some. Plural carries the verb too: "1 reference points", "4 references point".
    std::string line = "names merged sources of " + ShownText(f.mergedFile) + " as masters (" + Names(f.sources) +
                       "): it must be retargeted onto the merged file (torvex-cli retarget); " +
                       Plural(f.renumberedReferences, "reference points", "references point") +
                       " at objects the merge renumbered";
    if (f.danglingReferences > 0)
        line += ", " + Plural(f.danglingReferences, "reference", "references") + " at objects it does not hold";
    if (f.cannotRetarget) line += "; it cannot be retargeted: " + ErrorText(*f.cannotRetarget);
    return line;
}
const char* More(const NeedsRetarget&) { return "merged files"; }

std::string Line(const RenumberedReference& f) {
    // The first FormID is the object's number in the source, the second the one that references to
    // it carry after retargeting.
    return "renumbered by the merge: " + ShownText(f.source) + " " + HexText(f.formId) + " is " +
           HexText(f.retargeted) + " once retargeted (" + Plural(f.references, "reference", "references") + ")";
}
const char* More(const RenumberedReference&) { return "renumbered objects"; }

}  // namespace

std::string FindingLine(const Finding& finding) {
    // Each kind in the variant must have a Line overload, and a More for the function below, or
    // the visit does not compile.
    return std::visit([](const auto& kind) { return Line(kind); }, finding);
}

// The finding serves only to choose the words, so any one of the kind will do. The count is the
// number left out, not the total: a list of 25 cut after 20 needs 5.
std::string MoreFindingsLine(const Finding& finding, std::size_t count) {
    return "... and " + Str(count) + " more " +
           std::visit([](const auto& kind) { return std::string(More(kind)); }, finding);
}
