/*
 * Replays over a file's bytes how the loaders walk it word by word, and records which groups and
 * objects they would make. Run scans the top level and hands each listed group to the worldspace
 * walk or the typed walk, then moves on by the group's declared size, wherever the inner walk
 * stopped. Both walks append to model_ and advance bytesLoaded_, so the groups must be taken in
 * file order for the objects' counter values to come out right.
 */
#include "check/LoaderModel.h"

#include "format/GroupTypeTable.h"
#include "format/Layout.h"
#include "format/Tags.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// The loaders' running counter: signed 32 bits that wrap.
std::int32_t Wrapped(std::int32_t counter, std::int64_t amount) {
    // Adding as unsigned wraps where signed addition would be undefined: 2147483647 plus 1 gives
    // -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(amount));
}

// Positions are signed and may stand past the end, as a stream's may; a word is read only where
// all of it is in the file.
class LoaderWalk {
public:
    explicit LoaderWalk(ByteSpan bytes) : bytes_(bytes), size_(static_cast<std::int64_t>(bytes.size())) {}

    // The file loader's top-level loop.
    LoaderModel Run() {
        std::int32_t currentSize = 0;  // the header record's data size or the last group's size
        std::int64_t pos = 0;
        for (;;) {
            const std::int64_t wordStart = pos;
            if (!InFile(pos, 4)) return std::move(model_);
            const std::uint32_t tag = WordAt(pos);
            pos += 4;
            if (tag == TagValue(TagTES4)) {
                if (!InFile(pos, 4)) return std::move(model_);
                currentSize = SignedAt(pos);
                pos += 4;
            } else if (tag == TagValue(TagHEDR)) {
                // The jump counts from the HEDR word, using the size last stored: with TES4's size
                // 50 and HEDR at 20, the scan goes on at 70. If the size does not fit, it goes on
                // with the word after HEDR.
                if (currentSize >= 4 && wordStart + currentSize <= size_) {
                    ++model_.fileNodes;
                    bytesLoaded_ = Wrapped(bytesLoaded_, currentSize);
                    pos = wordStart + currentSize;
                }
            } else if (tag == TagValue(TagGRUP)) {
                if (!InFile(pos, 4)) return std::move(model_);
                const std::int32_t groupSize = SignedAt(pos);
                // A smaller size, zero or negative included, could hold the scan in place or send
                // it backwards, so only the GRUP word is passed.
                if (groupSize < GroupHeaderSize) {
                    pos = wordStart + 4;
                    continue;
                }
                if (!InFile(wordStart + GroupLabelOffset, 8)) return std::move(model_);  // label and type
                currentSize = groupSize;
                const auto* label = reinterpret_cast<const char*>(bytes_.data() + wordStart + GroupLabelOffset);
                const std::string_view listed = FindGroupType(label);
                if (listed == TagWRLD) {
                    LoadWorldspaceGroup(wordStart, groupSize);
                } else if (!listed.empty()) {
                    LoadTypedGroup(wordStart, listed, groupSize);
                }
                // A group that is not listed is stepped over without a node. The new position may
                // lie past the file's end, which the next InFile turns into the end of the walk.
                pos = wordStart + currentSize;
            }
        }
    }

private:
    bool InFile(std::int64_t at, std::int64_t count) const { return at >= 0 && at + count <= size_; }
    bool WordWithin(std::int64_t at, std::int64_t limit) const { return at + 4 <= limit && InFile(at, 4); }
    std::uint32_t WordAt(std::int64_t at) const { return U32At(bytes_, static_cast<std::uint64_t>(at)); }
    std::int32_t SignedAt(std::int64_t at) const { return static_cast<std::int32_t>(WordAt(at)); }

    ModelGroup& NewGroup(std::int64_t start, std::string_view label) {
        ModelGroup& group = model_.groups.emplace_back();
        group.headerOffset = static_cast<std::uint64_t>(start);
        std::copy_n(label.begin(), 4, group.label.begin());
        return group;
    }

    // The groups' step over words that are neither tag, as many as the group's size has left to
    // count, never to or past limit nor the file's end; true while the scan goes on.
    bool SkipToTag(std::int64_t& pos, std::uint32_t first, std::uint32_t second, std::int64_t limit,
                   std::int32_t groupSize, std::int64_t& consumed) const {
        // Rounds up to whole words: with a size of 50 and 20 already consumed, 30 bytes are left
        // and 8 words may be looked at.
        const std::int64_t wordsLeft = (groupSize - consumed + 3) / 4;
        const std::int64_t before = pos;
        const std::int64_t stop = std::min(limit, before + 4 * wordsLeft);
        while (stop - pos >= 4 && InFile(pos, 4)) {
            const std::uint32_t word = WordAt(pos);
            if (word == first || word == second) break;
            pos += 4;
        }
        // The tag that stopped the scan is not counted here; the callers add its 4 bytes.
        consumed += pos - before;
        return consumed < groupSize;
    }

    // A group of one record type: an object per word equal to the type, the words going on from
    // that record's end.
    void LoadTypedGroup(std::int64_t groupStart, std::string_view recordType, std::int32_t groupSize) {
        ModelGroup& group = NewGroup(groupStart, recordType);
        const std::int64_t limit = groupStart + groupSize;
        const std::int64_t readLimit = std::min(limit, size_);
        const std::uint32_t type = TagValue(recordType.data());
        std::int64_t pos = groupStart + 16;  // the stamp
        // Starts at 0 although pos is already 16 bytes into the group, so the count trails the
        // position, and the checks against limit are needed besides the loop's condition.
        std::int64_t consumed = 0;
        while (consumed < groupSize) {
            if (!SkipToTag(pos, type, type, limit, groupSize, consumed)) break;
            const std::int64_t recordStart = pos;
            if (!WordWithin(pos, limit)) break;
            const std::uint32_t word = WordAt(pos);
            pos += 4;
            if (word == type) {
                if (!WordWithin(pos, limit)) break;
                const std::uint32_t size = WordAt(pos);
                // The sum is made in 64 bits, so a huge declared size cannot wrap round and pass
                // the check below.
                const std::int64_t recordEnd = recordStart + RecordHeaderSize + size;
                if (recordEnd > readLimit) break;
                bytesLoaded_ = Wrapped(bytesLoaded_, std::int64_t{size} + RecordHeaderSize);
                // The count deliberately differs from the distance moved: for 100 bytes of data it
                // grows by 110 here and 4 below, 114 in all, while pos moves by the full header
                // plus 100.
                consumed += std::int64_t{size} + 10;
                pos = recordEnd;
                group.objects.push_back({static_cast<std::uint64_t>(recordStart), size, bytesLoaded_});
            }
            consumed += 4;
        }
        // Added after the records, also when the loop broke off, so this group's objects do not
        // include its header in their counter values but later groups' objects do.
        bytesLoaded_ = Wrapped(bytesLoaded_, GroupHeaderSize);
    }

    // The worldspace group: a world object for each worldspace record met with its world-children
    // group's header right after it.
    void LoadWorldspaceGroup(std::int64_t groupStart, std::int32_t groupSize) {
        // Taken before the group's size is added: each world object of this group carries the same
        // counter value, the one from before the group.
        const std::int32_t offsetOnEntry = bytesLoaded_;
        bytesLoaded_ = Wrapped(bytesLoaded_, groupSize);
        ModelGroup& group = NewGroup(groupStart, TagWRLD);
        const std::int64_t limit = groupStart + groupSize;
        const std::int64_t readLimit = std::min(limit, size_);
        struct World {
            std::int64_t start;
            std::uint32_t dataSize;
            std::int64_t End() const { return start + RecordHeaderSize + dataSize; }
        };
        std::optional<World> lastWorld;
        std::vector<std::optional<ModelObject>> worldNodes;  // each world node's object
        std::int64_t pos = groupStart + 16;
        std::int64_t consumed = 0;
        while (consumed < groupSize) {
            if (!SkipToTag(pos, TagValue(TagWRLD), TagValue(TagGRUP), limit, groupSize, consumed)) break;
            const std::int64_t wordStart = pos;
            if (!WordWithin(pos, limit)) break;
            const std::uint32_t word = WordAt(pos);
            pos += 4;
            if (word == TagValue(TagWRLD)) {
                if (!WordWithin(pos, limit)) break;
                const World world{wordStart, WordAt(pos)};
                if (world.End() > readLimit) break;
                lastWorld = world;
                consumed += world.dataSize;
                // Each worldspace record gets an empty entry, set together with lastWorld, so
                // back() below belongs to lastWorld; entries still empty at the end yield no
                // object.
                worldNodes.emplace_back();
                pos = world.End();
            } else if (word == TagValue(TagGRUP)) {
                if (wordStart + 16 > limit || !InFile(wordStart, 16)) break;
                const std::int32_t childSize = SignedAt(wordStart + GroupSizeOffset);
                const std::int32_t groupType = SignedAt(wordStart + GroupTypeOffset);
                // Only the first 16 bytes are passed, so the scan goes on inside the child group
                // and also meets the tags nested there.
                pos = wordStart + 16;
                if (groupType == WorldChildrenGroupType && lastWorld && lastWorld->End() == wordStart &&
                    childSize >= GroupHeaderSize && wordStart + childSize <= readLimit) {
                    // The record's own header is not included: 100 bytes of data and a child group
                    // of 500 give 600.
                    const std::uint32_t size = lastWorld->dataSize + static_cast<std::uint32_t>(childSize);
                    worldNodes.back() = ModelObject{static_cast<std::uint64_t>(lastWorld->start), size, offsetOnEntry};
                }
            }
            consumed += 4;
        }
        for (const std::optional<ModelObject>& object : worldNodes) {
            if (object) group.objects.push_back(*object);
        }
    }

    ByteSpan bytes_;
    std::int64_t size_;
    std::int32_t bytesLoaded_ = 0;
    LoaderModel model_;
};

}  // namespace

// Each call needs a fresh walker: the counter starts at 0, and Run moves the model out.
LoaderModel ModelLoad(ByteSpan bytes) { return LoaderWalk(bytes).Run(); }
