#include "check/MergeLosses.h"

#include "format/Layout.h"
#include "format/LoaderWalk.h"
#include "format/Tag.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace {

using Span = std::pair<std::uint64_t, std::uint64_t>;  // start, end

// The record objects the loaders make of each group node, by the offset of the group's header.
std::map<std::uint64_t, std::vector<Span>> ObjectsByGroup(ByteSpan bytes) {
    std::map<std::uint64_t, std::vector<Span>> objects;
    std::vector<Span>* group = nullptr;
    LoaderWalk walk(bytes);
    while (const std::optional<LoaderStep> step = walk.Next()) {
        if (step->kind == LoaderStepKind::GroupStart) {
            group = &objects[static_cast<std::uint64_t>(step->start)];
        } else if (step->kind == LoaderStepKind::Record || step->kind == LoaderStepKind::WorldObject) {
            const auto start = static_cast<std::uint64_t>(step->start);
            group->push_back({start, start + RecordHeaderSize + step->size});
        }
    }
    return objects;
}

// The objects of one group node, sorted by start, with the farthest end of all that start at or
// before each: a record is carried when an object starting at or before it reaches its end.
class CarriedBytes {
public:
    explicit CarriedBytes(std::vector<Span> spans) : spans_(std::move(spans)) {
        std::sort(spans_.begin(), spans_.end());
        for (std::size_t i = 1; i < spans_.size(); ++i)
            spans_[i].second = std::max(spans_[i].second, spans_[i - 1].second);
    }
    bool Carries(std::uint64_t start, std::uint64_t end) const {
        auto after = std::upper_bound(spans_.begin(), spans_.end(), std::make_pair(start, UINT64_MAX));
        return after != spans_.begin() && std::prev(after)->second >= end;
    }

private:
    std::vector<Span> spans_;  // start, farthest end so far
};

LossKind KindOf(const RecordEntry& record, const TopLevelGroup& group) {
    switch (record.childrenGroupType) {
        case 0:
            if (record.type != group.label) return LossKind::OtherType;
            // A worldspace is carried only as a world object, which also needs its world-children
            // group right after it.
            return group.label == Tag("WRLD") ? LossKind::NoWorldObject : LossKind::NotFound;
        case WorldChildrenGroupType:
            return LossKind::WorldChildren;
        case TopicChildrenGroupType:
            return LossKind::TopicChildren;
        default:
            return LossKind::CellChildren;
    }
}

}  // namespace

std::vector<MergeLoss> FindMergeLosses(const PluginStructure& structure, ByteSpan bytes) {
    std::map<std::uint64_t, std::vector<Span>> nodeAt = ObjectsByGroup(bytes);

    std::vector<MergeLoss> losses;
    std::size_t next = 0;  // records are in file order, and so by top-level group
    for (std::uint32_t g = 0; g < structure.topLevelGroups.size(); ++g) {
        const TopLevelGroup& group = structure.topLevelGroups[g];
        const auto node = nodeAt.find(group.offset);
        const CarriedBytes carried(node == nodeAt.end() ? std::vector<Span>{} : std::move(node->second));
        std::map<LossKind, MergeLoss> kinds;
        for (; next < structure.records.size() && structure.records[next].topLevelGroup == g; ++next) {
            const RecordEntry& record = structure.records[next];
            const std::uint64_t end = record.offset + RecordHeaderSize + record.dataSize;
            if (carried.Carries(record.offset, end)) continue;
            const LossKind kind = node == nodeAt.end() ? LossKind::GroupNotShown : KindOf(record, group);
            MergeLoss& loss = kinds[kind];
            if (loss.count++ == 0) loss = {group.label, group.offset, kind, 1, record};
        }
        for (auto& [kind, loss] : kinds) losses.push_back(std::move(loss));
    }
    return losses;
}
