// The words of the game-ready merge's and the retargeting's failures.
#include "messages/ErrorText.h"

#include "format/Compression.h"
#include "format/FormId.h"
#include "format/Layout.h"
#include "format/Tag.h"
#include "formids/MessageText.h"

#include <string>

namespace {

std::string Str(std::uint64_t value) { return std::to_string(value); }

std::string BreakText(const WalkStep& broken) {
    switch (broken.breakKind) {
        case LayoutBreakKind::HeaderCut:
            return Str(broken.room) + " bytes are left, too few for a record or group header";
        case LayoutBreakKind::GroupTooSmall:
            return GroupTooSmallText(broken.size);
        case LayoutBreakKind::GroupOverruns:
        case LayoutBreakKind::RecordOverruns: {
            const bool group = broken.breakKind == LayoutBreakKind::GroupOverruns;
            const std::uint64_t size = group ? broken.size : RecordHeaderSize + broken.size;
            return std::string(group ? "a group" : "a record") + " of " + Str(size) + " bytes runs past the " +
                   Str(broken.room) + " bytes that hold it";
        }
        case LayoutBreakKind::NestedTooDeep:
            return "groups nest deeper than " + std::to_string(DeepestGroupNesting) + " levels";
    }
    return {};
}

// The byte a break is named by: a group's size when that is too small, else the item's header.
std::uint64_t BreakOffset(const WalkStep& broken) {
    return broken.offset + (broken.breakKind == LayoutBreakKind::GroupTooSmall ? GroupSizeOffset : 0);
}

std::string BreaksAt(std::uint64_t offset, const std::string& why) {
    return "the structure breaks at byte " + Str(offset) + ": " + why;
}

std::string MastersTooMany(std::size_t count, bool retargeted) {
    return std::string(retargeted ? "it" : "the merged file") + " would name " + Str(count) +
           " masters, more than the " + Str(MostMasters) + " the game loads for one file";
}

// One overload for each kind of MergeProblem: std::visit stops the build when one is missing.
struct ProblemText {
    std::string operator()(const NotAnOblivionFile&) const { return "not an Oblivion plugin or master file"; }
    std::string operator()(const HeaderRecordBreaks& p) const { return BreaksAt(p.offset, ExpectedText(p)); }
    std::string operator()(const LayoutBreaks& p) const { return BreaksAt(BreakOffset(p.step), BreakText(p.step)); }
    std::string operator()(const RecordOutsideGroup& p) const {
        return BreaksAt(p.offset, "a \"" + p.type.Text() + "\" record lies outside any group");
    }
    std::string operator()(const CompressedDataOversized& p) const {
        return "its compressed data " + OversizedDeclarationText(p.declared);
    }
    std::string operator()(const CompressedDataUnreadable&) const {
        return "its compressed data cannot be decompressed, so its FormIDs cannot be mapped";
    }
    std::string operator()(const TwoSourcesOneName& p) const {
        return "two sources have the name " + p.second + " (" + p.first + " and " + p.second +
               "): the game loads one file of a name";
    }
    std::string operator()(const NamesItselfAsMaster& p) const { return p.source + " names itself as a master"; }
    std::string operator()(const NamesMergedFileAsMaster& p) const {
        return p.source + " names the merged file " + p.output + " as a master";
    }
    std::string operator()(const SourcesNeedEachOther& p) const {
        std::string circle;
        for (const std::string& name : p.sources) circle += (circle.empty() ? "" : ", ") + name;
        return "the sources " + circle + " name each other as masters, so none can load first";
    }
    std::string operator()(const MastersOrderedTwoWays& p) const {
        return p.first + " names the master " + p.x + " before " + p.y + ", but " + p.second + " names " + p.y +
               " before " + p.x;
    }
    std::string operator()(const MastersOrderedInACircle& p) const {
        return p.source + " names the master " + p.x + " before " + p.y + ", but the other sources' orders put " +
               p.y + " before " + p.x;
    }
    std::string operator()(const MastersUnorderable&) const {
        return "the sources' orders of their masters cannot all be kept";
    }
    std::string operator()(const TooManyMasters& p) const { return MastersTooMany(p.count, p.retargeted); }
    std::string operator()(const MapNamesNoMaster& p) const {
        return "the merge map's FormID " + HexText(p.formId) + " names no master of the merged file";
    }
    std::string operator()(const MapGivesTwoFormIds& p) const {
        return "the merge map gives the object " + HexText(p.objectId, 6) + " of " + p.source +
               " two FormIDs in the merged file, " + HexText(p.first) + " and " + HexText(p.second);
    }
    std::string operator()(const KeptObjectIdTwice& p) const {
        return "the earlier merge's map gives two objects the object ID " + HexText(p.objectId, 6) + ": " +
               HexText(p.firstObject, 6) + " of " + p.firstSource + " and " + HexText(p.secondObject, 6) + " of " +
               p.secondSource;
    }
    std::string operator()(const ObjectIdsNeededUp&) const {
        return "the merged file's own objects would need more object IDs than a FormID holds";
    }
    std::string operator()(const ObjectIdsUsedUp&) const {
        return "the merged file's own objects use every object ID a FormID holds";
    }
    std::string operator()(const MergedGroupOver4GB& p) const {
        const std::string group = p.groupType == TopLevelGroupType ? "top-level \"" + Tag(p.label).Text() + "\" group"
                                                                   : "group of type " + std::to_string(p.groupType) +
                                                                         " labelled " + HexText(p.label);
        return "the merged " + group + " would be larger than 4 GB";
    }
    std::string operator()(const RetargetedGroupOver4GB& p) const {
        return "the group at byte " + Str(p.offset) + " would be larger than 4 GB";
    }
    std::string operator()(const HeaderCannotHoldNames& p) const {
        return p.retargeted ? "its header record cannot hold the names of its new masters"
                            : "the merged file's header record cannot hold the names of its sources and masters";
    }
    std::string operator()(const NamesNoMergedSource&) const {
        return "it names none of the merged sources as a master, so it needs no retargeting";
    }
};

}  // namespace

std::string ErrorText(const MergeProblem& problem) { return std::visit(ProblemText{}, problem); }

std::string ErrorText(const MergeFailure& failure) {
    std::string text = failure.source.empty() ? "" : failure.source + ": ";
    if (failure.record)
        text += "the record " + failure.record->type.Text() + " " + HexText(failure.record->formId) + " at byte " +
                Str(failure.record->offset) + ": ";
    return text + ErrorText(failure.problem);
}
