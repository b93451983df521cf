#include "check/StructureReader.h"

#include "format/EditorId.h"
#include "format/HeaderRecord.h"
#include "format/Headers.h"
#include "format/RecordSchema.h"
#include "format/StructureWalk.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace {

constexpr std::uint64_t kHeaderSize = RecordHeaderSize;
static_assert(RecordHeaderSize == GroupHeaderSize, "records and groups share one header size");
// How far from a broken header the reader looks for the header that really comes next, to say by
// how many bytes the item before it is off.
constexpr std::uint64_t kResyncDistance = 16;

// A compressed record's editor ID is inflated into store, which owns it.
std::string_view EditorIdOf(ByteSpan data, std::uint32_t flags, std::deque<std::string>& store) {
    if (!(flags & RecordFlagCompressed)) return EditorIdOfData(data);
    std::string editorId = EditorIdOfCompressedData(data);
    if (editorId.empty()) return {};
    return store.emplace_back(std::move(editorId));
}

// Record types are four of A-Z, 0-9 and _ ("NPC_", "TES4").
bool IsRecordType(Tag tag) {
    const std::string text = tag.Text();
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

struct Container : ContainerPlace {
    std::size_t topLevelIndex = 0;
    // Of the outermost children group it is or lies in: a group whose label is its record's FormID.
    std::int32_t childrenGroupType = 0;
};

// Which group types may sit directly inside a container.
bool MayHoldGroup(const Container& parent, std::int32_t type) {
    if (parent.isFile) return type == TopLevelGroupType;
    switch (parent.groupType) {
        case TopLevelGroupType: {
            const Tag label = parent.label;
            return (label == Tag("WRLD") && type == WorldChildrenGroupType) ||
                   (label == Tag("CELL") && type == InteriorCellBlockGroupType) ||
                   (label == Tag("DIAL") && type == TopicChildrenGroupType);
        }
        case WorldChildrenGroupType:
            return type == ExteriorCellBlockGroupType || type == CellChildrenGroupType;
        case InteriorCellBlockGroupType:
            return type == InteriorCellSubBlockGroupType;
        case InteriorCellSubBlockGroupType:
            return type == CellChildrenGroupType;
        case ExteriorCellBlockGroupType:
            return type == ExteriorCellSubBlockGroupType;
        case ExteriorCellSubBlockGroupType:
            return type == CellChildrenGroupType;
        case CellChildrenGroupType:
            return type >= CellPersistentChildrenGroupType && type <= CellVisibleDistantChildrenGroupType;
        default:
            return false;
    }
}

std::vector<std::int32_t> AllowedGroupTypes(const Container& parent) {
    std::vector<std::int32_t> allowed;
    for (std::int32_t type = TopLevelGroupType; type <= LastGroupType; ++type) {
        if (MayHoldGroup(parent, type)) allowed.push_back(type);
    }
    return allowed;
}

class Walker {
public:
    Walker(ByteSpan bytes, PluginStructure& out) : bytes_(bytes), out_(out) {}

    void Run() {
        if (!ReadHeaderRecord()) return;
        StructureWalk walk(bytes_, pos_);
        while (true) {
            const WalkStep step = walk.Next();
            const Container parent = open_.empty() ? File() : open_.back();
            pos_ = step.offset;
            switch (step.kind) {
                case WalkStepKind::GroupEnd:
                    last_ = Item{true, {true, step.offset, {}}};
                    open_.pop_back();
                    break;
                case WalkStepKind::End:
                    return;
                case WalkStepKind::GroupStart:
                    if (!ReadGroup(parent, step.groupHeader)) return;
                    break;
                case WalkStepKind::Record:
                    if (!ReadRecord(parent, step.recordHeader)) return;
                    break;
                case WalkStepKind::Break:
                    BreakWhere(parent, step);
                    return;
            }
        }
    }

private:
    // The item that ended where the reader stands (none at the start of a group's contents).
    struct Item {
        bool any = false;
        ItemPlace place;
    };

    Container File() const {
        Container file;
        file.isFile = true;
        file.end = bytes_.size();
        return file;
    }

    // A break at offset of the item whose header is at pos_, inside parent.
    StructureBreak At(std::uint64_t offset, BreakKind kind, const Container& parent) const {
        StructureBreak broken;
        broken.offset = offset;
        broken.kind = kind;
        broken.at = pos_;
        broken.fileSize = bytes_.size();
        broken.container = parent;
        return broken;
    }

    void Break(StructureBreak broken) { out_.broken = std::move(broken); }

    bool ReadHeaderRecord() {
        const HeaderRecordRead read = ::ReadHeaderRecord(bytes_);
        const HeaderRecord& h = read.header;
        out_.header.master = h.master;
        out_.header.version = h.version;
        out_.header.declaredCount = h.recordCount;
        out_.header.nextObjectId = h.nextObjectId;
        for (const MasterFile& m : h.masters) out_.header.masters.push_back(m.name);
        out_.hasHeader = read.hedrRead;
        if (read.problem == HeaderRecordProblem::None) {
            pos_ = read.end;
            return true;
        }
        StructureBreak broken = At(read.offset, BreakKind::HeaderRecord, File());
        broken.headerProblem = read.problem;
        broken.at = read.offset;
        broken.size = read.size;
        broken.end = read.end;
        Break(std::move(broken));
        return false;
    }

    // The walk's break, told as the layout's rules name it.
    void BreakWhere(const Container& parent, const WalkStep& step) {
        switch (step.breakKind) {
            case LayoutBreakKind::HeaderCut: {
                StructureBreak cut = At(pos_, BreakKind::HeaderCut, parent);
                cut.size = step.size;
                BreakAtHeader(parent, std::move(cut));
                return;
            }
            case LayoutBreakKind::GroupTooSmall:
            case LayoutBreakKind::GroupOverruns: {
                const bool tooSmall = step.breakKind == LayoutBreakKind::GroupTooSmall;
                StructureBreak broken = tooSmall ? At(pos_ + GroupSizeOffset, BreakKind::GroupTooSmall, parent)
                                                 : At(pos_, BreakKind::GroupOverruns, parent);
                broken.size = step.size;
                Break(std::move(broken));
                return;
            }
            case LayoutBreakKind::RecordOverruns: {
                // A header that is no record's, or a record out of place, is the break before its size.
                const RecordHeaderFields header = ReadRecordHeader(bytes_.data() + pos_);
                if (RecordPlaced(parent, header)) Break(RecordBreak(parent, BreakKind::RecordOverruns, header));
                return;
            }
            case LayoutBreakKind::NestedTooDeep: {
                // No group type may lie below the sixth level, far above the walk's limit: the group
                // breaks by its place first.
                [[maybe_unused]] const bool placed = GroupPlaced(parent, ReadGroupHeader(bytes_.data() + pos_));
                assert(!placed);
                return;
            }
        }
    }

    // Whether the group at pos_ may lie in parent; the break when not.
    bool GroupPlaced(const Container& parent, const GroupHeaderFields& header) {
        const Tag label = header.LabelTag();
        const std::int32_t type = header.type;
        if (!MayHoldGroup(parent, type)) {
            StructureBreak broken = At(pos_ + GroupTypeOffset, BreakKind::GroupTypeNotAllowed, parent);
            broken.foundGroupType = type;
            broken.allowedGroupTypes = AllowedGroupTypes(parent);
            Break(std::move(broken));
            return false;
        }
        if (parent.isFile && !IsRecordType(label)) {
            StructureBreak broken = At(pos_ + GroupLabelOffset, BreakKind::LabelNotARecordType, parent);
            broken.found = label;
            Break(std::move(broken));
            return false;
        }
        return true;
    }

    bool ReadGroup(const Container& parent, const GroupHeaderFields& header) {
        if (!GroupPlaced(parent, header)) return false;
        Container group;
        group.start = pos_;
        group.end = pos_ + header.size;
        group.groupType = header.type;
        group.label = header.LabelTag();
        group.topLevelIndex = parent.topLevelIndex;
        group.childrenGroupType = parent.childrenGroupType;
        if (group.childrenGroupType == 0 && GroupLabelHoldsFormId(group.groupType))
            group.childrenGroupType = group.groupType;
        if (parent.isFile) {
            group.topLevelIndex = out_.topLevelGroups.size();
            out_.topLevelGroups.push_back(TopLevelGroup{pos_, group.label});
        }
        open_.push_back(group);
        ++out_.groupCount;
        last_ = Item{};  // a group's first item follows no other
        return true;
    }

    // A break of kind at the record whose header is at pos_.
    StructureBreak RecordBreak(const Container& parent, BreakKind kind, const RecordHeaderFields& header) const {
        StructureBreak broken = At(pos_, kind, parent);
        broken.found = header.type;
        broken.size = header.dataSize;
        return broken;
    }

    // Whether the record whose header is at pos_ may lie in parent; the break when not.
    bool RecordPlaced(const Container& parent, const RecordHeaderFields& header) {
        const Tag type = header.type;
        if (!IsRecordType(type)) {
            BreakAtHeader(parent, RecordBreak(parent, BreakKind::NotAHeader, header));
            return false;
        }
        if (parent.isFile || (parent.groupType == TopLevelGroupType && type != parent.label)) {
            Break(RecordBreak(parent, parent.isFile ? BreakKind::RecordAtTopLevel : BreakKind::RecordOfWrongType,
                              header));
            return false;
        }
        return true;
    }

    bool ReadRecord(const Container& parent, const RecordHeaderFields& header) {
        if (!RecordPlaced(parent, header)) return false;
        RecordEntry record{pos_,
                           header.formId,
                           header.flags,
                           header.type,
                           {},
                           header.dataSize,
                           static_cast<std::uint32_t>(parent.topLevelIndex),
                           parent.childrenGroupType};
        record.editorId =
            EditorIdOf(bytes_.subspan(pos_ + kHeaderSize, header.dataSize), record.flags, out_.editorIdStore);
        out_.records.push_back(record);
        TopLevelGroup& top = out_.topLevelGroups[parent.topLevelIndex];
        ++top.records;
        if (record.flags & RecordFlagCompressed) ++top.compressed;
        last_ = Item{true, {false, pos_, header.type}};
        return true;
    }

    // A header that would open a sound item at offset inside parent, followed by the parent's end
    // or by another plausible header.
    bool PlausibleAt(const Container& parent, std::uint64_t offset) const {
        const auto itemEnd = [&](std::uint64_t at, std::uint64_t& end) {
            const ItemExtent item = ItemExtentAt(bytes_, at, parent.end);
            if (!item.fits) return false;
            const std::uint8_t* header = bytes_.data() + at;
            if (item.group ? !MayHoldGroup(parent, ReadGroupHeader(header).type) : !IsRecordType(ReadRecordHeader(header).type))
                return false;
            end = item.end;
            return true;
        };
        std::uint64_t next = 0, after = 0;
        if (!itemEnd(offset, next)) return false;
        return next == parent.end || itemEnd(next, after);
    }

    // A break where a header should begin: when a header begins a few bytes off, the item before
    // declares the wrong size, and the break is where its bytes really end.
    void BreakAtHeader(const Container& parent, StructureBreak otherwise) {
        if (last_.any) {
            const std::uint64_t earliest = last_.place.start + kHeaderSize;
            for (std::uint64_t distance = 1; distance <= kResyncDistance; ++distance) {
                const bool back = pos_ >= earliest + distance && PlausibleAt(parent, pos_ - distance);
                const bool ahead = !back && parent.end - pos_ > distance && PlausibleAt(parent, pos_ + distance);
                if (!back && !ahead) continue;
                StructureBreak broken = At(back ? pos_ - distance : pos_ + distance, BreakKind::ItemEndsElsewhere, parent);
                broken.item = last_.place;
                broken.distance = distance;
                broken.before = back;
                Break(std::move(broken));
                return;
            }
        }
        Break(std::move(otherwise));
    }

    ByteSpan bytes_;
    PluginStructure& out_;
    std::vector<Container> open_;
    std::uint64_t pos_ = 0;
    Item last_;
};

}  // namespace

PluginStructure ReadStructure(ByteSpan bytes) {
    PluginStructure structure;
    Walker(bytes, structure).Run();
    return structure;
}
