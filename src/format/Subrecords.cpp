#include "format/Subrecords.h"

#include "format/ByteReader.h"
#include "format/Layout.h"
#include "format/Tag.h"

std::optional<SubrecordBreak> WalkSubrecords(std::span<const std::uint8_t> recordData,
                                             const std::function<void(const Subrecord&)>& visit) {
    ByteReader reader(recordData);
    std::optional<std::uint32_t> longSize;  // from an "XXXX" subrecord just before
    while (!reader.Empty()) {
        const std::size_t offset = reader.Offset();
        Tag tag;
        std::uint16_t shortSize = 0;
        if (reader.BytesRemaining() < SubrecordHeaderSize) return SubrecordBreak{offset, true, 0};
        reader.ReadTag(tag);
        reader.ReadU16(shortSize);
        const std::uint32_t size = longSize.value_or(shortSize);
        longSize.reset();
        ByteSpan data;
        if (!reader.ReadBytes(size, data)) return SubrecordBreak{offset, false, size};
        if (tag == Tag("XXXX") && data.size() == 4) {
            longSize = MakeUInt32LE(data.data());
            continue;
        }
        visit(Subrecord{tag, offset, data});
    }
    return std::nullopt;
}

bool ForEachSubrecord(std::span<const std::uint8_t> recordData, const std::function<void(const Subrecord&)>& visit) {
    return !WalkSubrecords(recordData, visit);
}
