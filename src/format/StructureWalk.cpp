#include "format/StructureWalk.h"

#include "format/Tag.h"

#include <algorithm>

ItemExtent ItemExtentAt(ByteSpan bytes, std::uint64_t at, std::uint64_t end) {
    ItemExtent item;
    const std::uint64_t room = end - at;
    if (room < RecordHeaderSize) {
        item.size = room;
        return item;
    }
    const std::uint8_t* header = bytes.data() + at;
    item.group = Tag::Of(header) == Tag("GRUP");
    if (item.group) {
        item.size = ReadGroupHeader(header).size;
        if (item.size < GroupHeaderSize || item.size > room) {
            item.fault = item.size < GroupHeaderSize ? LayoutBreakKind::GroupTooSmall : LayoutBreakKind::GroupOverruns;
            return item;
        }
        item.end = at + item.size;
    } else {
        item.size = ReadRecordHeader(header).dataSize;
        if (item.size > room - RecordHeaderSize) {
            item.fault = LayoutBreakKind::RecordOverruns;
            return item;
        }
        item.end = at + RecordHeaderSize + item.size;
    }
    item.fits = true;
    return item;
}

StructureWalk::StructureWalk(ByteSpan bytes, std::uint64_t begin)
    : bytes_(bytes), pos_(std::min<std::uint64_t>(begin, bytes.size())) {}

WalkStep StructureWalk::Next() {
    if (finished_) return last_;
    WalkStep step;
    if (!open_.empty() && pos_ == open_.back().end) {
        step.kind = WalkStepKind::GroupEnd;
        step.offset = open_.back().start;
        open_.pop_back();
        return step;
    }
    const std::uint64_t end = open_.empty() ? bytes_.size() : open_.back().end;
    step.offset = pos_;
    step.room = end - pos_;
    const ItemExtent item = pos_ == end ? ItemExtent{} : ItemExtentAt(bytes_, pos_, end);
    step.size = item.size;
    if (pos_ == end) {
        step.kind = WalkStepKind::End;
    } else if (!item.fits || (item.group && open_.size() == DeepestGroupNesting)) {
        step.kind = WalkStepKind::Break;
        step.breakKind = item.fits ? LayoutBreakKind::NestedTooDeep : item.fault;
    } else if (item.group) {
        step.kind = WalkStepKind::GroupStart;
        step.groupHeader = ReadGroupHeader(bytes_.data() + pos_);
        open_.push_back(OpenGroup{pos_, item.end});
        pos_ += GroupHeaderSize;
        return step;
    } else {
        step.kind = WalkStepKind::Record;
        step.recordHeader = ReadRecordHeader(bytes_.data() + pos_);
        pos_ = item.end;
        return step;
    }
    finished_ = true;
    last_ = step;
    return step;
}
