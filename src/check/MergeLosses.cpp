#include "check/MergeLosses.h"

#include "format/Layout.h"
#include "format/Tags.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// The objects of one group node, sorted by start, with the farthest end of all that start at or
// before each: a record is carried when an object starting at or before it reaches its end.
class CarriedBytes {
public:
    explicit CarriedBytes(const ModelGroup* group) {
        if (group == nullptr) return;
        for (const ModelObject& object : group->objects) spans_.push_back({object.start, object.End()});
        std::sort(spans_.begin(), spans_.end());
        for (std::size_t i = 1; i < spans_.size(); ++i)
            spans_[i].second = std::max(spans_[i].second, spans_[i - 1].second);
    }
    bool Carries(std::uint64_t start, std::uint64_t end) const {
        auto after = std::upper_bound(spans_.begin(), spans_.end(), std::make_pair(start, UINT64_MAX));
        return after != spans_.begin() && std::prev(after)->second >= end;
    }

private:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans_;  // start, farthest end so far
};

LossKind KindOf(const RecordEntry& record, const TopLevelGroup& group) {
    switch (record.childrenGroupType) {
        case 0:
            if (record.type != group.label) return LossKind::OtherType;
            // A worldspace is carried only as a world object, which also needs its world-children
            // group right after it.
            return TagEquals(group.label.data(), TagWRLD) ? LossKind::NoWorldObject : LossKind::NotFound;
        case WorldChildrenGroupType:
            return LossKind::WorldChildren;
        case TopicChildrenGroupType:
            return LossKind::TopicChildren;
        default:
            return LossKind::CellChildren;
    }
}

}  // namespace

std::vector<MergeLoss> FindMergeLosses(const PluginStructure& structure, const LoaderModel& loaded) {
    std::map<std::uint64_t, const ModelGroup*> nodeAt;  // by the offset of the group's header
    for (const ModelGroup& group : loaded.groups) nodeAt.emplace(group.headerOffset, &group);

    std::vector<MergeLoss> losses;
    std::size_t next = 0;  // records are in file order, and so by top-level group
    for (std::uint32_t g = 0; g < structure.topLevelGroups.size(); ++g) {
        const TopLevelGroup& group = structure.topLevelGroups[g];
        const auto node = nodeAt.find(group.offset);
        const CarriedBytes carried(node == nodeAt.end() ? nullptr : node->second);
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
