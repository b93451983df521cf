// What `check` finds, as values: one struct per kind, holding everything its report needs, and a
// severity fixed by the kind. A problem means that the file is broken for the game; a warning, that a
// merge leaves something out or that something may surprise without breaking the file. Only
// problems fail the check (warnings too with --strict).
//
// A new kind is a struct here with its severity, an alternative of Finding, the code that finds it
// (FileCheck.cpp or TogetherCheck.cpp), and its two renderers in src/cli (FindingText.cpp,
// FindingJson.cpp); the build stops while a renderer is missing.
#pragma once

#include "check/PluginStructure.h"
#include "format/GameDetection.h"
#include "formids/MergeFailure.h"
#include "platform/FileError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class Severity { Problem, Warning };

// The file could not be opened or read.
struct UnreadableFile {
    static constexpr Severity severity = Severity::Problem;
    std::string path;
    FileError error;
};

// Another game's file, or no plugin at all: it is not checked further.
struct NotOblivion {
    static constexpr Severity severity = Severity::Problem;
    FileGame game = FileGame::NotPlugin;
};

// The first place where the layout breaks; what lies after it is not read.
struct BrokenStructure {
    static constexpr Severity severity = Severity::Problem;
    StructureBreak at;
};

// The header's count of records and groups differs from those present (judged only when the
// whole structure was read).
struct CountDiffers {
    static constexpr Severity severity = Severity::Problem;
    std::uint32_t declared = 0;
    std::uint64_t records = 0;
    std::uint64_t groups = 0;
};

// Records whose FormIDs carry a mod index that names no master and is not the file's own.
struct UnresolvedModIndex {
    static constexpr Severity severity = Severity::Problem;
    std::uint32_t modIndex = 0;
    std::uint32_t mastersNamed = 0;  // by the file
    std::uint64_t records = 0;
    RecordEntry first;
};

enum class ReferenceProblem {
    NamesNoMaster,  // its mod index is neither a master's nor the file's own
    NoSuchRecord,   // the file's own index, but no record of the file has that FormID (not
                    // judged when the structure breaks: the records after the break are unknown)
};

// One kind of reference that points nowhere: a problem in one subrecord of one record type, how
// often, and where it is first met.
struct BrokenReferences {
    static constexpr Severity severity = Severity::Problem;
    ReferenceProblem problem = ReferenceProblem::NamesNoMaster;
    Tag recordType;
    Tag subrecord;
    std::uint32_t mastersNamed = 0;  // by the file; the file's own mod index
    std::uint64_t count = 0;
    std::uint32_t firstFormId = 0;        // the reference
    std::uint32_t firstRecordFormId = 0;  // the record that makes it
    std::uint64_t firstRecordOffset = 0;  // of that record's header in the file
    std::uint64_t firstDataOffset = 0;    // of the reference within that record's data
};

// Compressed records whose data does not inflate: their references cannot be followed.
struct UninflatableRecords {
    static constexpr Severity severity = Severity::Problem;
    std::uint64_t records = 0;
    std::uint64_t firstOffset = 0;
};

// Compressed records that declare more data than any record holds: they are not inflated, and
// their references cannot be followed (docs/behaviour.md: Compressed records that declare too much).
struct OversizedRecords {
    static constexpr Severity severity = Severity::Problem;
    std::uint64_t records = 0;
    RecordEntry first;
    std::uint32_t firstDeclared = 0;  // the data size the first one declares
};

// Records that share a FormID, in file order.
struct DuplicateFormId {
    static constexpr Severity severity = Severity::Problem;
    std::uint32_t formId = 0;
    std::vector<RecordEntry> records;
};

// A top-level group label met more than once: the game and the window expect one group per
// record type.
struct RepeatedGroup {
    static constexpr Severity severity = Severity::Problem;
    Tag label;
    std::vector<std::uint64_t> offsets;
};

// Records of one type that share an editor ID, in file order.
struct DuplicateEditorId {
    static constexpr Severity severity = Severity::Warning;
    Tag type;
    std::string_view editorId;  // into the file's bytes
    std::vector<RecordEntry> records;
};

enum class LossKind {
    GroupNotShown,  // the loaders make no node for the group (a label they do not list, or a
                    // group their walk does not meet)
    WorldChildren,  // in a world-children group whose world object was not made
    CellChildren,   // in a cell's children group: a cell's object holds the cell record alone
    TopicChildren,  // in a topic's children group: a topic's object holds the topic alone
    NotFound,       // of the group's type, where the word walk does not find it
    NoWorldObject,  // a worldspace the word walk makes no world object of (it also needs its
                    // world-children group right after it)
    OtherType,      // of another type than the group's, which its loader does not look for
};

// Records of one top-level group, of one kind, that a merge of the group leaves out.
struct MergeLoss {
    static constexpr Severity severity = Severity::Warning;
    Tag groupLabel;
    std::uint64_t groupOffset = 0;
    LossKind kind = LossKind::NotFound;
    std::uint64_t count = 0;
    RecordEntry first;  // the first such record in the file
};

// Of several files taken together, as a merge of them would join them. Files are named by their
// paths as given.

// A FormID defined in more than one file: they collide in the merge.
struct SharedFormId {
    static constexpr Severity severity = Severity::Problem;
    std::uint32_t formId = 0;
    std::vector<std::string> files;
};

// An editor ID of one record type defined in more than one file.
struct SharedEditorId {
    static constexpr Severity severity = Severity::Warning;
    Tag type;
    std::string_view editorId;
    std::vector<std::string> files;
};

// A master the files name whose records the files refer to: a merged file names no masters, so
// those records then point elsewhere.
struct LostMaster {
    static constexpr Severity severity = Severity::Problem;
    std::string name;  // as the first file that names it spells it
    std::vector<std::string> namedBy;
    std::uint64_t records = 0;  // records of those files whose mod index is this master's
};

// A master the files name that no record points into.
struct UnusedMaster {
    static constexpr Severity severity = Severity::Warning;
    std::string name;
    std::vector<std::string> namedBy;
};

// A file's own records carry a mod index of 01 or above: they point nowhere in a merged file.
struct OwnRecordsWithoutMaster {
    static constexpr Severity severity = Severity::Problem;
    std::string file;
    std::uint32_t modIndex = 0;
    std::uint64_t records = 0;
};

// Of a file checked against a merge map (check/MapCheck.h).

// The file names merged sources as masters; once the merged file takes their place it no longer
// loads until it is retargeted onto the merged file.
struct NeedsRetarget {
    static constexpr Severity severity = Severity::Problem;
    std::string mergedFile;            // as plugins spell it
    std::vector<std::string> sources;  // the merged sources it names, in its order, as it spells them
    std::uint64_t renumberedReferences = 0;  // into objects the merge renumbered
    std::uint64_t danglingReferences = 0;    // into objects the merged file does not hold
    std::optional<MergeFailure> cannotRetarget;  // why a retarget would fail, when it would
};

// An object of a merged source that the file points at and the merge gave another object ID.
struct RenumberedReference {
    static constexpr Severity severity = Severity::Warning;
    std::string source;
    std::uint32_t formId = 0;       // as the file spells it
    std::uint32_t retargeted = 0;   // as the retargeted file spells it
    std::uint64_t references = 0;   // how often the file points at it
};

using Finding = std::variant<UnreadableFile, NotOblivion, BrokenStructure, CountDiffers, UnresolvedModIndex,
                             BrokenReferences, UninflatableRecords, OversizedRecords, DuplicateFormId, RepeatedGroup,
                             DuplicateEditorId, MergeLoss, SharedFormId, SharedEditorId, LostMaster, UnusedMaster,
                             OwnRecordsWithoutMaster, NeedsRetarget, RenumberedReference>;

inline Severity SeverityOf(const Finding& finding) {
    return std::visit([](const auto& kind) { return kind.severity; }, finding);
}

// How many of the findings are of this severity.
std::size_t CountOf(const std::vector<Finding>& findings, Severity severity);

// The findings of one kind, in their order.
template <typename Kind>
std::vector<const Kind*> FindingsOf(const std::vector<Finding>& findings) {
    std::vector<const Kind*> found;
    for (const Finding& f : findings)
        if (const Kind* kind = std::get_if<Kind>(&f)) found.push_back(kind);
    return found;
}
