#include "check/StructureReader.h"

#include "format/HeaderRecord.h"
#include "format/Layout.h"
#include "check/ShownText.h"
#include "format/EditorId.h"

#include <algorithm>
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

std::string Str(std::uint64_t value) { return std::to_string(value); }

std::string_view TagText(const FourCC& tag) { return {tag.data(), tag.size()}; }

FourCC TagOf(ByteSpan bytes, std::uint64_t offset) {
    FourCC tag;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), 4, tag.begin());
    return tag;
}

// Record types are four of A-Z, 0-9 and _ ("NPC_", "TES4").
bool IsRecordType(const FourCC& tag) {
    return std::all_of(tag.begin(), tag.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The file itself, or a group whose header has been read.
struct Container {
    bool isFile = false;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::int32_t groupType = 0;
    FourCC label{};
    std::size_t topLevelIndex = 0;

    std::string Name() const {
        if (isFile) return "the file";
        if (groupType == TopLevelGroupType) return "the top-level " + Quoted(TagText(label)) + " group at byte " + Str(start);
        return "the group of type " + std::to_string(groupType) + " at byte " + Str(start);
    }
};

// Which group types may sit directly inside a container.
bool MayHoldGroup(const Container& parent, std::int32_t type) {
    if (parent.isFile) return type == TopLevelGroupType;
    switch (parent.groupType) {
        case TopLevelGroupType: {
            const std::string_view label = TagText(parent.label);
            return (label == "WRLD" && type == WorldChildrenGroupType) || (label == "CELL" && type == InteriorCellBlockGroupType) ||
                   (label == "DIAL" && type == TopicChildrenGroupType);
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

std::string AllowedGroupTypes(const Container& parent) {
    std::string list;
    for (std::int32_t type = TopLevelGroupType; type <= LastGroupType; ++type) {
        if (!MayHoldGroup(parent, type)) continue;
        list += (list.empty() ? "" : " or ") + std::to_string(type);
    }
    return list.empty() ? "no group" : "a group of type " + list;
}

class Walker {
public:
    Walker(ByteSpan bytes, PluginStructure& out) : bytes_(bytes), out_(out) {}

    void Run() {
        if (!ReadHeaderRecord()) return;
        while (true) {
            while (!open_.empty() && pos_ == open_.back().end) {
                last_ = Item{true, open_.back().start, true, {}};
                open_.pop_back();
            }
            const Container parent = open_.empty() ? File() : open_.back();
            if (pos_ == parent.end) return;  // only the file is left: its end is the end
            if (parent.end - pos_ < kHeaderSize) {
                BreakAtHeader(parent, "expected a record or group header of 20 bytes, but " + Str(parent.end - pos_) +
                                          " bytes remain of " + parent.Name());
                return;
            }
            const bool read = TagAt(bytes_, pos_, "GRUP") ? ReadGroup(parent) : ReadRecord(parent);
            if (!read) return;
        }
    }

private:
    // The item that ended where the reader stands (none at the start of a group's contents).
    struct Item {
        bool any = false;
        std::uint64_t start = 0;
        bool isGroup = false;
        FourCC type{};

        std::string Name() const { return isGroup ? "the group" : "the " + Quoted(TagText(type)) + " record"; }
    };

    Container File() const {
        Container file;
        file.isFile = true;
        file.end = bytes_.size();
        return file;
    }

    void Break(std::uint64_t offset, std::string expected) {
        out_.broken = StructureBreak{offset, std::move(expected)};
    }

    bool ReadHeaderRecord() {
        const HeaderRecordRead read = ::ReadHeaderRecord(bytes_);
        const HeaderRecord& h = read.header;
        out_.header.master = h.master;
        out_.header.version = h.version;
        out_.header.declaredCount = h.recordCount;
        out_.header.nextObjectId = h.nextObjectId;
        for (const MasterFile& m : h.masters) out_.header.masters.push_back(m.name);
        out_.hasHeader = read.hedrRead;
        const std::uint64_t at = read.offset;
        switch (read.problem) {
            case HeaderRecordProblem::None:
                pos_ = read.end;
                return true;
            case HeaderRecordProblem::Missing:
                Break(0, "expected the header record \"TES4\"");
                break;
            case HeaderRecordProblem::OverrunsFile:
                Break(at, "expected a header record that ends inside the file, but it declares " + Str(read.size) +
                              " data bytes, reaching byte " + Str(kHeaderSize + read.size) + " of " + Str(bytes_.size()));
                break;
            case HeaderRecordProblem::SubrecordCut:
                Break(at, "expected a subrecord header of 6 bytes, but " + Str(read.end - at) +
                              " bytes remain of the header record");
                break;
            case HeaderRecordProblem::SubrecordOverruns:
                Break(at, "expected a subrecord that ends inside the header record (byte " + Str(read.end) +
                              "), but it reaches byte " + Str(at + SubrecordHeaderSize + read.size));
                break;
            case HeaderRecordProblem::HedrTooShort:
                Break(at, "expected 12 data bytes in HEDR, found " + Str(read.size));
                break;
            case HeaderRecordProblem::NoHedr:
                Break(at, "expected the HEDR subrecord at the start of the header record's data");
                break;
        }
        return false;
    }

    bool ReadGroup(const Container& parent) {
        const std::uint64_t size = U32At(bytes_, pos_ + 4);
        const FourCC label = TagOf(bytes_, pos_ + 8);
        const auto type = static_cast<std::int32_t>(U32At(bytes_, pos_ + 12));
        if (size < kHeaderSize) {
            Break(pos_ + 4, "expected a group size of at least 20 bytes, found " + Str(size));
            return false;
        }
        if (size > parent.end - pos_) {
            Break(pos_, "expected a group that ends by byte " + Str(parent.end) + " (the end of " + parent.Name() +
                            "), but this group declares " + Str(size) + " bytes, reaching byte " + Str(pos_ + size));
            return false;
        }
        if (!MayHoldGroup(parent, type)) {
            Break(pos_ + 12, "expected " + AllowedGroupTypes(parent) + " inside " + parent.Name() +
                                 ", found a group of type " + std::to_string(type));
            return false;
        }
        if (parent.isFile && !IsRecordType(label)) {
            Break(pos_ + 8,
                  "expected a record type as the label of a top-level group, found " + Quoted(TagText(label)));
            return false;
        }
        Container group{false, pos_, pos_ + size, type, label, parent.topLevelIndex};
        if (parent.isFile) {
            group.topLevelIndex = out_.topLevelGroups.size();
            out_.topLevelGroups.push_back(TopLevelGroup{pos_, label});
        }
        open_.push_back(group);
        ++out_.groupCount;
        last_ = Item{};  // a group's first item follows no other
        pos_ += kHeaderSize;
        return true;
    }

    bool ReadRecord(const Container& parent) {
        const FourCC type = TagOf(bytes_, pos_);
        if (!IsRecordType(type)) {
            BreakAtHeader(parent, "expected a record or group header, found " + Quoted(TagText(type)));
            return false;
        }
        if (parent.isFile) {
            Break(pos_, "expected a top-level group \"GRUP\", found a " + Quoted(TagText(type)) + " record");
            return false;
        }
        if (parent.groupType == TopLevelGroupType && type != parent.label) {
            Break(pos_, "expected a " + Quoted(TagText(parent.label)) + " record in " + parent.Name() + ", found a " +
                            Quoted(TagText(type)) + " record");
            return false;
        }
        const std::uint64_t dataSize = U32At(bytes_, pos_ + 4);
        if (dataSize > parent.end - pos_ - kHeaderSize) {
            Break(pos_, "expected a record that ends by byte " + Str(parent.end) + " (the end of " + parent.Name() +
                            "), but this " + Quoted(TagText(type)) + " record declares " + Str(dataSize) +
                            " data bytes, reaching byte " + Str(pos_ + kHeaderSize + dataSize));
            return false;
        }
        RecordEntry record{pos_, U32At(bytes_, pos_ + 12), U32At(bytes_, pos_ + 8), type, {}};
        record.editorId = EditorIdOf(bytes_.subspan(pos_ + kHeaderSize, dataSize), record.flags, out_.editorIdStore);
        out_.records.push_back(record);
        TopLevelGroup& top = out_.topLevelGroups[parent.topLevelIndex];
        ++top.records;
        if (record.flags & RecordFlagCompressed) ++top.compressed;
        last_ = Item{true, pos_, false, type};
        pos_ += kHeaderSize + dataSize;
        return true;
    }

    // A header that would open a sound item at offset inside parent, followed by the parent's end
    // or by another plausible header.
    bool PlausibleAt(const Container& parent, std::uint64_t offset) const {
        const auto itemEnd = [&](std::uint64_t at, std::uint64_t& end) {
            if (parent.end - at < kHeaderSize) return false;
            const std::uint64_t size = U32At(bytes_, at + 4);
            if (TagAt(bytes_, at, "GRUP")) {
                if (size < kHeaderSize || size > parent.end - at) return false;
                if (!MayHoldGroup(parent, static_cast<std::int32_t>(U32At(bytes_, at + 12)))) return false;
                end = at + size;
                return true;
            }
            if (!IsRecordType(TagOf(bytes_, at)) || size > parent.end - at - kHeaderSize) return false;
            end = at + kHeaderSize + size;
            return true;
        };
        std::uint64_t next = 0, after = 0;
        if (!itemEnd(offset, next)) return false;
        return next == parent.end || itemEnd(next, after);
    }

    // A break where a header should begin: when a header begins a few bytes off, the item before
    // declares the wrong size, and the break is where its bytes really end.
    void BreakAtHeader(const Container& parent, std::string expected) {
        if (last_.any) {
            const std::uint64_t earliest = last_.start + kHeaderSize;
            for (std::uint64_t distance = 1; distance <= kResyncDistance; ++distance) {
                const bool back = pos_ >= earliest + distance && PlausibleAt(parent, pos_ - distance);
                const bool ahead = !back && parent.end - pos_ > distance && PlausibleAt(parent, pos_ + distance);
                if (!back && !ahead) continue;
                Break(back ? pos_ - distance : pos_ + distance,
                      "expected the end of " + last_.Name() + " that starts at byte " + Str(last_.start) +
                          ": the next header begins here, " + Str(distance) + (distance == 1 ? " byte " : " bytes ") +
                          (back ? "before" : "after") + " the end it declares (byte " + Str(pos_) + ")");
                return;
            }
        }
        Break(pos_, std::move(expected));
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
