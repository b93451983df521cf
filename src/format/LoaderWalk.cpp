#include "format/LoaderWalk.h"

#include "format/GroupTypeTable.h"
#include "format/Headers.h"
#include "format/Tag.h"

#include <algorithm>

namespace {

// docs/behaviour.md: Counters and progress never overflow.
std::int32_t WrappingAdd(std::int32_t counter, std::int64_t amount) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(amount));
}

constexpr std::uint32_t WorldValue = Tag("WRLD").Value();
constexpr std::uint32_t GroupValue = Tag("GRUP").Value();

// As described, a group's scan reads the words of its header before the stamp as its fields and
// takes the stamp as the first word of its contents; a group header the file cuts inside its stamp
// is read all the same.
constexpr std::int64_t GroupFieldsSize = GroupHeaderSize - 4;

}  // namespace

LoaderWalk::LoaderWalk(ByteSpan bytes, WordFinder* finder)
    : bytes_(bytes), size_(static_cast<std::int64_t>(bytes.size())), finder_(finder != nullptr ? finder : &plainScan_) {}

std::optional<LoaderStep> LoaderWalk::Next() {
    if (pending_) {
        const LoaderStep step = *pending_;
        pending_.reset();
        return step;
    }
    switch (place_) {
        case Place::TopLevel: return NextAtTopLevel();
        case Place::TypedGroup: return NextRecord();
        case Place::WorldspaceGroup: return NextInWorldspace();
        case Place::Ended: break;
    }
    return std::nullopt;
}

// docs/behaviour.md: A short read ends the load.
std::optional<LoaderStep> LoaderWalk::NextAtTopLevel() {
    for (;;) {
        const std::int64_t wordStart = pos_;
        if (!InFile(wordStart, 4)) break;
        const std::uint32_t tag = WordAt(wordStart);
        pos_ += 4;
        if (tag == Tag("TES4").Value()) {
            if (!InFile(pos_, 4)) break;
            currentSize_ = static_cast<std::int32_t>(ReadRecordHeader(HeaderBytesAt(wordStart).data()).dataSize);
            pos_ += 4;
        } else if (tag == Tag("HEDR").Value()) {
            // docs/behaviour.md: A header record is recognised where it lies inside the file.
            // A size below 4 would step back onto this tag again and again.
            if (currentSize_ >= 4 && wordStart + currentSize_ <= size_) {
                bytesLoaded_ = WrappingAdd(bytesLoaded_, currentSize_);
                groupEnd_ = WrappingAdd(groupEnd_, currentSize_);
                pos_ = wordStart + currentSize_;
                return LoaderStep{.kind = LoaderStepKind::FileNode, .start = wordStart};
            }
        } else if (tag == GroupValue) {
            if (!InFile(pos_, 4)) break;
            const GroupHeaderFields group = ReadGroupHeader(HeaderBytesAt(wordStart).data());
            const auto groupSize = static_cast<std::int32_t>(group.size);
            // docs/behaviour.md: A group size below 20 is passed over as a word.
            if (groupSize < GroupHeaderSize) continue;
            if (!InFile(wordStart, GroupFieldsSize)) break;  // the label and the group type
            currentSize_ = groupSize;
            // As described, GroupEnd runs 20 bytes behind the group's end: the header record's own
            // 20 header bytes are never added.
            groupEnd_ = WrappingAdd(groupEnd_, groupSize);
            // docs/behaviour.md: The walk goes on at the group's end.
            resume_ = wordStart + groupSize;
            const std::optional<Tag> listed = FindGroupType(group.LabelTag());
            if (listed) return EnterGroup(wordStart, groupSize, *listed);
            pos_ = resume_;
        }
    }
    place_ = Place::Ended;
    return std::nullopt;
}

std::array<std::uint8_t, RecordHeaderSize> LoaderWalk::HeaderBytesAt(std::int64_t at) const {
    std::array<std::uint8_t, RecordHeaderSize> header{};
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(size_ - at, RecordHeaderSize));
    std::copy_n(bytes_.begin() + at, count, header.begin());
    return header;
}

LoaderStep LoaderWalk::EnterGroup(std::int64_t start, std::int32_t groupSize, Tag label) {
    const LoaderStep step{.kind = LoaderStepKind::GroupStart,
                          .start = start,
                          .size = static_cast<std::uint32_t>(groupSize),
                          .offset = bytesLoaded_,
                          .label = label};
    // docs/behaviour.md: A group loader reads only its own group.
    limit_ = start + groupSize;
    readLimit_ = std::min(limit_, size_);
    groupSize_ = groupSize;
    consumed_ = 0;
    pos_ = start + GroupFieldsSize;
    if (label == Tag("WRLD")) {
        place_ = Place::WorldspaceGroup;
        offsetOnEntry_ = bytesLoaded_;
        bytesLoaded_ = WrappingAdd(bytesLoaded_, groupSize);
        lastWorld_.reset();
    } else {
        place_ = Place::TypedGroup;
        type_ = label.Value();
    }
    return step;
}

LoaderStep LoaderWalk::LeaveGroup() {
    if (place_ == Place::TypedGroup) bytesLoaded_ = WrappingAdd(bytesLoaded_, GroupHeaderSize);
    place_ = Place::TopLevel;
    pos_ = resume_;
    return LoaderStep{.kind = LoaderStepKind::GroupEnd, .start = resume_};
}

// The scan's next word that may be first or second: the words that are neither are stepped over
// as many as the group's size has left to count, each counting 4. Where the word starts, with the
// position past it; none once the scan has counted to the group's size or meets the group's or
// the file's end.
std::optional<std::int64_t> LoaderWalk::NextScanWord(std::uint32_t first, std::uint32_t second) {
    if (consumed_ >= groupSize_) return std::nullopt;
    const std::int64_t wordsLeft = (groupSize_ - consumed_ + 3) / 4;
    const std::int64_t before = pos_;
    pos_ = finder_->NextWordExcept(bytes_, before, std::min(limit_, before + 4 * wordsLeft), first, second);
    consumed_ += pos_ - before;
    const std::int64_t wordStart = pos_;
    if (consumed_ >= groupSize_ || !WordWithin(wordStart)) return std::nullopt;
    pos_ += 4;
    return wordStart;
}

// The first subrecord of a record's data at `at`, when it is an "EDID" whose data lies wholly
// before the group's end and in the file.
std::optional<std::string_view> LoaderWalk::EditorIdAt(std::int64_t at) const {
    const std::int64_t data = at + SubrecordHeaderSize;
    if (data > limit_ || !InFile(at, SubrecordHeaderSize)) return std::nullopt;
    const SubrecordHeaderFields header = ReadSubrecordHeader(bytes_.data() + at);
    if (header.tag != Tag("EDID") || data + header.dataSize > limit_ || !InFile(data, header.dataSize))
        return std::nullopt;
    return TextAt(bytes_, static_cast<std::uint64_t>(data), header.dataSize);
}

// A typed group: each word equal to the type starts a record, and the words go on from that
// record's end.
std::optional<LoaderStep> LoaderWalk::NextRecord() {
    while (const std::optional<std::int64_t> start = NextScanWord(type_, type_)) {
        const std::int64_t recordStart = *start;
        if (WordAt(recordStart) == type_) {
            // A record whose header is cut would end past the group's end or the file's as well.
            if (recordStart + RecordHeaderSize > readLimit_) break;
            const std::uint32_t size = ReadRecordHeader(bytes_.data() + recordStart).dataSize;
            const std::int64_t recordEnd = recordStart + RecordHeaderSize + size;
            if (recordEnd > readLimit_) break;  // docs/behaviour.md: Records are made from whole bytes.
            bytesLoaded_ = WrappingAdd(bytesLoaded_, std::int64_t{size} + RecordHeaderSize);
            // As described: a record counts Size + 10 and 4 as a word, Size + 14 in all, while the
            // words move Size + 20. The count lags 6 bytes a record and would read on past the
            // group's end; the bound of the group stops it there.
            consumed_ += std::int64_t{size} + 10 + 4;
            pos_ = recordEnd;
            return LoaderStep{.kind = LoaderStepKind::Record,
                              .start = recordStart,
                              .size = size,
                              .offset = bytesLoaded_,
                              .editorId = EditorIdAt(recordStart + RecordHeaderSize),
                              .bytes = ObjectAt(recordStart, size)};
        }
        consumed_ += 4;
    }
    return LeaveGroup();
}

// The worldspace group: a node per worldspace, one per group header met, and a world object for a
// worldspace met right before its world-children group.
std::optional<LoaderStep> LoaderWalk::NextInWorldspace() {
    while (const std::optional<std::int64_t> start = NextScanWord(WorldValue, GroupValue)) {
        const std::int64_t wordStart = *start;
        const std::uint32_t word = WordAt(wordStart);
        if (word == WorldValue) {
            if (wordStart + RecordHeaderSize > readLimit_) break;  // as for a record's header
            const World world{wordStart, ReadRecordHeader(bytes_.data() + wordStart).dataSize};
            if (world.End() > readLimit_) break;
            lastWorld_ = world;
            // As described: a worldspace counts W and 4 as a word, W + 4 in all, while the words
            // move W + 20; the bound of the group stops the lagging count at the group's end.
            consumed_ += std::int64_t{world.dataSize} + 4;
            pos_ = world.End();
            return LoaderStep{.kind = LoaderStepKind::Worldspace,
                              .start = wordStart,
                              .size = world.dataSize,
                              .editorId = EditorIdAt(wordStart + RecordHeaderSize)};
        }
        if (word == GroupValue) {
            if (wordStart + GroupFieldsSize > limit_ || !InFile(wordStart, GroupFieldsSize)) break;
            const GroupHeaderFields group = ReadGroupHeader(HeaderBytesAt(wordStart).data());
            const auto childSize = static_cast<std::int32_t>(group.size);
            const std::int32_t groupType = group.type;
            pos_ = wordStart + GroupFieldsSize;
            consumed_ += 4;
            const LoaderStep cellGroup{.kind = LoaderStepKind::CellGroup, .start = wordStart, .groupType = groupType};
            // docs/behaviour.md: A world object only from whole bytes.
            if (groupType == WorldChildrenGroupType && lastWorld_ && lastWorld_->End() == wordStart &&
                childSize >= GroupHeaderSize && wordStart + childSize <= readLimit_) {
                pending_ = cellGroup;
                const std::uint32_t size = lastWorld_->dataSize + static_cast<std::uint32_t>(childSize);
                return LoaderStep{.kind = LoaderStepKind::WorldObject,
                                  .start = lastWorld_->start,
                                  .size = size,
                                  .offset = offsetOnEntry_,
                                  .bytes = ObjectAt(lastWorld_->start, size)};
            }
            return cellGroup;
        }
        consumed_ += 4;
    }
    return LeaveGroup();
}
