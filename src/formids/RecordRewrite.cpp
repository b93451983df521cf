#include "formids/RecordRewrite.h"

#include "format/Compression.h"
#include "format/Layout.h"

namespace {

// Maps every FormID the locator finds in data; the copy is made at the first one that changes.
// Returns whether one did.
bool MapData(std::uint32_t recordType, ByteSpan data, const FormIdMapping& map, const FormIdLocator& locate,
             std::vector<std::uint8_t>& mapped) {
    bool changed = false;
    locate(recordType, data, [&](std::uint32_t, std::size_t offset) {
        if (!Fits(data, offset, 4)) return;
        const std::uint32_t read = U32At(data, offset);
        const std::uint32_t merged = map(read);
        if (merged == read) return;
        if (!changed) mapped.assign(data.begin(), data.end());
        changed = true;
        StoreUInt32LE(mapped.data() + offset, merged);
    });
    return changed;
}

}  // namespace

std::optional<RewrittenRecord> RewriteRecord(ByteSpan record, const FormIdMapping& map, const FormIdLocator& locate,
                                             std::vector<std::vector<std::uint8_t>>& storage, std::string& failure) {
    const std::uint32_t type = U32At(record, 0);
    const std::uint32_t formId = U32At(record, RecordFormIdOffset);
    const std::uint32_t mergedFormId = map(formId);
    const ByteSpan stored = record.subspan(RecordHeaderSize);

    std::vector<std::uint8_t> data;
    bool dataChanged = false;
    if ((U32At(record, RecordFlagsOffset) & RecordFlagCompressed) != 0) {
        // docs/behaviour.md: Compressed records that declare too much.
        if (const std::optional<std::uint32_t> declared = OversizedDeclaration(stored)) {
            failure = "its compressed data " + OversizedDeclarationText(*declared);
            return std::nullopt;
        }
        const std::optional<std::vector<std::uint8_t>> inflated = InflateRecordData(stored);
        if (!inflated) {  // behaviour.md "Game-ready: broken compressed records"
            failure = "its compressed data cannot be decompressed, so its FormIDs cannot be mapped";
            return std::nullopt;
        }
        std::vector<std::uint8_t> mapped;
        dataChanged = MapData(type, *inflated, map, locate, mapped);
        if (dataChanged) data = DeflateRecordData(mapped);
    } else {
        dataChanged = MapData(type, stored, map, locate, data);
    }
    if (!dataChanged && mergedFormId == formId) return RewrittenRecord{record, false};

    std::vector<std::uint8_t>& bytes = storage.emplace_back(record.begin(), record.begin() + RecordHeaderSize);
    if (dataChanged) {
        bytes.insert(bytes.end(), data.begin(), data.end());
    } else {
        bytes.insert(bytes.end(), stored.begin(), stored.end());
    }
    StoreUInt32LE(bytes.data() + RecordDataSizeOffset, static_cast<std::uint32_t>(bytes.size() - RecordHeaderSize));
    StoreUInt32LE(bytes.data() + RecordFormIdOffset, mergedFormId);
    return RewrittenRecord{bytes, true};
}
