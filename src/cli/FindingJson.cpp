/*
 * Writes findings into a report's JSON object and hands back the JSON pointer to each one's data.
 * PutFinding lets std::visit pick the Put overload for the finding's kind, which appends an entry
 * to a list, sets a field of the report, or only returns the pointer to a field it does not write.
 * The two functions at the end assign empty arrays, so they must run before findings are put in,
 * or they would wipe out the entries already there. The merge map lists are not among them and
 * come into being with their first entry.
 */
#include "cli/FindingJson.h"

#include "cli/BreakText.h"
#include "formids/MessageText.h"
#include "messages/ErrorText.h"
#include "platform/TerminalText.h"
#include "platform/Windows1252.h"

using nlohmann::json;

namespace {

// Where each list stands in a report's object.
constexpr char kUnresolvedFormIds[] = "/unresolvedFormIds";
constexpr char kBrokenReferences[] = "/references/broken";
constexpr char kDuplicateFormIds[] = "/duplicateFormIds";
constexpr char kDuplicateEditorIds[] = "/duplicateEditorIds";
constexpr char kRepeatedGroups[] = "/repeatedGroups";
constexpr char kMergeLosses[] = "/mergeLosses";
constexpr char kFormIdCollisions[] = "/formIdCollisions";
constexpr char kEditorIdCollisions[] = "/editorIdCollisions";
constexpr char kLostMasters[] = "/lostMasters";
constexpr char kOwnRecordsWithoutMaster[] = "/ownRecordsWithoutMaster";
// Only in a check against a merge map, and there only when the file names merged sources.
constexpr char kNeedsRetarget[] = "/mergeMap/needsRetarget";
constexpr char kRenumberedReferences[] = "/mergeMap/renumberedReferences";

// JSON strings must be UTF-8, and nlohmann's dump throws by default on bytes that are not, so text
// from a file is decoded before it goes in.
std::string Text(Tag type) { return Windows1252ToUtf8(type.Text()); }

// Indexing by pointer creates missing levels, and push_back turns a null value into an array, so
// the list need not exist yet. The index is taken after the push: a third entry in
// /duplicateFormIds returns "/duplicateFormIds/2". Returned pointers stay right only while lists
// are appended to, not reordered or cut.
std::string Append(json& report, const char* list, json entry) {
    json& entries = report[json::json_pointer(list)];
    entries.push_back(std::move(entry));
    return std::string(list) + "/" + std::to_string(entries.size() - 1);
}

// nlohmann/json makes an object of a braced list when each element is a pair that starts with a
// string; the Put overloads build their entries the same way.
json First(const RecordEntry& r) {
    return {{"formId", HexText(r.formId)}, {"type", Text(r.type)}, {"offset", r.offset}};
}

json Offsets(const std::vector<RecordEntry>& records) {
    // Starting from an explicit array makes an empty input come out as [] rather than null.
    json offsets = json::array();
    for (const RecordEntry& r : records) offsets.push_back(r.offset);
    return offsets;
}

// Paths as tree --json shows them.
json Paths(const std::vector<std::string>& paths) {
    json list = json::array();
    for (const std::string& path : paths) list.push_back(ProgramTextToUtf8(path));
    return list;
}

// These strings are part of the JSON output, so changing one affects its readers. NotFound and
// NoWorldObject share a key here, though the text report words them differently. OtherType leaves
// the switch for the final return, which also gives the function a result on every path.
const char* LossKey(LossKind kind) {
    switch (kind) {
        case LossKind::GroupNotShown:
            return "groupNotShown";
        case LossKind::WorldChildren:
            return "worldChildren";
        case LossKind::CellChildren:
            return "cellChildren";
        case LossKind::TopicChildren:
            return "topicChildren";
        case LossKind::NotFound:
        case LossKind::NoWorldObject:
            return "notFound";
        case LossKind::OtherType:
            break;
    }
    return "otherType";
}

std::string Put(const UnreadableFile& f, json& report) {
    report["error"] = ErrorText(f.error);
    return "/error";
}

// Leaves the report untouched: the pointer names a field that is not written here.
std::string Put(const NotOblivion&, json&) { return "/format"; }

std::string Put(const BrokenStructure& f, json& report) {
    // Assigns the whole object, so whatever stood under "structure" before is replaced, not merged
    // with.
    report["structure"] = {{"sound", false}, {"offset", f.at.offset}, {"expected", ExpectedText(f.at)}};
    return "/structure";
}

std::string Put(const CountDiffers&, json&) { return "/header"; }  // its declared and actual counts

std::string Put(const UnresolvedModIndex& f, json& report) {
    return Append(report, kUnresolvedFormIds,
                  {{"modIndex", f.modIndex}, {"records", f.records}, {"first", First(f.first)}});
}

std::string Put(const BrokenReferences& f, json& report) {
    // One entry stands for count references with the same problem, record type and subrecord, and
    // only the first of them is located.
    return Append(report, kBrokenReferences,
                  {{"problem", f.problem == ReferenceProblem::NamesNoMaster ? "namesNoMaster" : "noSuchRecord"},
                   {"recordType", Text(f.recordType)},
                   {"subrecord", Text(f.subrecord)},
                   {"count", f.count},
                   {"first",
                    {{"formId", HexText(f.firstFormId)},
                     {"recordFormId", HexText(f.firstRecordFormId)},
                     {"recordOffset", f.firstRecordOffset},
                     {"dataOffset", f.firstDataOffset}}}});
}

// Only points at the field beside the broken list under "references"; the finding's own data is
// not stored here.
std::string Put(const UninflatableRecords&, json&) { return "/references/unreadableRecords"; }

std::string Put(const OversizedRecords& f, json& report) {
    // A single object rather than a list, so a second finding of this kind would overwrite the
    // first.
    report["oversizedRecords"] = {{"records", f.records}, {"first", First(f.first)}, {"declared", f.firstDeclared}};
    return "/oversizedRecords";
}

std::string Put(const DuplicateFormId& f, json& report) {
    return Append(report, kDuplicateFormIds, {{"formId", HexText(f.formId)}, {"offsets", Offsets(f.records)}});
}

std::string Put(const RepeatedGroup& f, json& report) {
    return Append(report, kRepeatedGroups, {{"label", Text(f.label)}, {"offsets", f.offsets}});
}

std::string Put(const DuplicateEditorId& f, json& report) {
    return Append(
        report, kDuplicateEditorIds,
        {{"type", Text(f.type)}, {"editorId", Windows1252ToUtf8(f.editorId)}, {"offsets", Offsets(f.records)}});
}

std::string Put(const MergeLoss& f, json& report) {
    return Append(report, kMergeLosses,
                  {{"group", Text(f.groupLabel)},
                   {"groupOffset", f.groupOffset},
                   {"kind", LossKey(f.kind)},
                   {"records", f.count},
                   {"first", First(f.first)}});
}

std::string Put(const SharedFormId& f, json& report) {
    return Append(report, kFormIdCollisions, {{"formId", HexText(f.formId)}, {"files", Paths(f.files)}});
}

std::string Put(const SharedEditorId& f, json& report) {
    return Append(report, kEditorIdCollisions,
                  {{"type", Text(f.type)}, {"editorId", Windows1252ToUtf8(f.editorId)}, {"files", Paths(f.files)}});
}

std::string Put(const LostMaster& f, json& report) {
    return Append(report, kLostMasters,
                  {{"master", Windows1252ToUtf8(f.name)}, {"namedBy", Paths(f.namedBy)}, {"records", f.records}});
}

std::string Put(const UnusedMaster& f, json& report) {
    // Goes into the same list as LostMaster with the same keys; the fixed 0 records says that
    // nothing refers to the master.
    return Append(report, kLostMasters,
                  {{"master", Windows1252ToUtf8(f.name)}, {"namedBy", Paths(f.namedBy)}, {"records", 0}});
}

std::string Put(const OwnRecordsWithoutMaster& f, json& report) {
    return Append(report, kOwnRecordsWithoutMaster,
                  {{"file", ProgramTextToUtf8(f.file)}, {"modIndex", f.modIndex}, {"records", f.records}});
}

std::string Put(const NeedsRetarget& f, json& report) {
    json names = json::array();
    for (const std::string& source : f.sources) names.push_back(Windows1252ToUtf8(source));
    json entry{{"mergedFile", Windows1252ToUtf8(f.mergedFile)},
               {"sources", names},
               {"renumberedReferences", f.renumberedReferences},
               {"danglingReferences", f.danglingReferences}};
    // The key is present only when there is a reason against retargeting, so a reader must test
    // for it rather than expect null.
    if (f.cannotRetarget) entry["cannotRetarget"] = ProgramTextToUtf8(ErrorText(*f.cannotRetarget));
    return Append(report, kNeedsRetarget, std::move(entry));
}

std::string Put(const RenumberedReference& f, json& report) {
    return Append(report, kRenumberedReferences,
                  {{"source", Windows1252ToUtf8(f.source)},
                   {"formId", HexText(f.formId)},
                   {"retargeted", HexText(f.retargeted)},
                   {"references", f.references}});
}

}  // namespace

std::string PutFinding(const Finding& finding, json& report) {
    // The generic lambda is compiled for every kind the variant can hold, so a kind added to
    // Finding needs its own Put before this builds.
    return std::visit([&](const auto& kind) { return Put(kind, report); }, finding);
}

void PutFileFindingLists(json& report) {
    // Setting "/references/broken" also creates the "references" object when it is not there yet,
    // and keeps its other fields when it is.
    for (const char* list :
         {kUnresolvedFormIds, kBrokenReferences, kDuplicateFormIds, kDuplicateEditorIds, kRepeatedGroups, kMergeLosses})
        report[json::json_pointer(list)] = json::array();
}

void PutTogetherFindingLists(json& report) {
    for (const char* list : {kFormIdCollisions, kEditorIdCollisions, kLostMasters, kOwnRecordsWithoutMaster})
        report[json::json_pointer(list)] = json::array();
}
