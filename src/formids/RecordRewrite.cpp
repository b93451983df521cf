#include "formids/RecordRewrite.h"

#include "format/Compression.h"
#include "format/Headers.h"

namespace {

// Maps every FormID the locator finds in data; at the first one that changes, source is appended to
// out, in which data then starts base bytes after start. Returns whether one did.
bool MapData(Tag recordType, ByteSpan data, const FormIdMapping& map, const FormIdLocator& locate, ByteSpan source,
             std::size_t base, std::vector<std::uint8_t>& out, std::size_t start) {
    bool changed = false;
    const auto visit = [&](Tag, std::size_t offset) {
        if (!Fits(data, offset, 4)) return;
        const std::uint32_t read = U32At(data, offset);
        const std::uint32_t merged = map(read);
        if (merged == read) return;
        if (!changed) out.insert(out.end(), source.begin(), source.end());
        changed = true;
        StoreUInt32LE(out.data() + start + base + offset, merged);
    };
    locate(recordType, data, std::cref(visit));  // by reference: a visit made for each record, not allocated
    return changed;
}

// The record as its header's FormID, mapped first (mergedFormId), and its data leave it:
// dataChanged when the data was appended to bytes from start, with the header before it.
RewrittenRecord Rewritten(const SourceItem& item, std::uint32_t mergedFormId, bool dataChanged,
                          std::vector<std::uint8_t>& bytes, std::size_t start) {
    const ByteSpan record = item.Bytes();
    if (!dataChanged && mergedFormId == RecordFormIdOf(item)) return RewrittenRecord{record, false};
    if (!dataChanged) bytes.insert(bytes.end(), record.begin(), record.end());
    StoreUInt32LE(bytes.data() + start + RecordFormIdOffset, mergedFormId);
    return RewrittenRecord{ByteSpan(bytes).subspan(start), true};
}

}  // namespace

RewrittenRecord RewriteUncompressedRecordInto(const SourceItem& item, const FormIdMapping& map,
                                              const FormIdLocator& locate, std::vector<std::uint8_t>& bytes) {
    const std::uint32_t mergedFormId = map(RecordFormIdOf(item));
    const ByteSpan record = item.Bytes();
    const std::size_t start = bytes.size();
    // The whole record is copied at the first FormID that changes.
    const bool dataChanged =
        MapData(RecordTypeOf(item), record.subspan(RecordHeaderSize), map, locate, record, RecordHeaderSize, bytes, start);
    return Rewritten(item, mergedFormId, dataChanged, bytes, start);
}

RewrittenRecord RewriteKeepingData(const SourceItem& item, const FormIdMapping& map,
                                   std::span<const std::uint32_t> formIds, std::vector<std::uint8_t>& bytes) {
    const std::uint32_t mergedFormId = map(RecordFormIdOf(item));
    for (std::uint32_t formId : formIds) map(formId);
    return Rewritten(item, mergedFormId, false, bytes, bytes.size());
}

Expected<RewrittenRecord, MergeProblem> RewriteRecordInto(const SourceItem& item, const FormIdMapping& map,
                                                          const FormIdLocator& locate, std::vector<std::uint8_t>& bytes) {
    if (!RecordCompressed(item)) return RewriteUncompressedRecordInto(item, map, locate, bytes);
    const std::uint32_t mergedFormId = map(RecordFormIdOf(item));
    const ByteSpan record = item.Bytes();
    const ByteSpan stored = record.subspan(RecordHeaderSize);
    const std::size_t start = bytes.size();
    // docs/behaviour.md: Compressed records that declare too much.
    if (const std::optional<std::uint32_t> declared = OversizedDeclaration(stored))
        return Unexpected(CompressedDataOversized{*declared});
    const std::optional<std::vector<std::uint8_t>> inflated = InflateRecordData(stored);
    if (!inflated) return Unexpected(CompressedDataUnreadable{});  // behaviour.md "Game-ready: broken compressed records"
    std::vector<std::uint8_t> mapped;
    const bool dataChanged = MapData(RecordTypeOf(item), *inflated, map, locate, *inflated, 0, mapped, 0);
    if (dataChanged) {
        const std::vector<std::uint8_t> data = DeflateRecordData(mapped);
        bytes.insert(bytes.end(), record.begin(), record.begin() + RecordHeaderSize);
        bytes.insert(bytes.end(), data.begin(), data.end());
        StoreUInt32LE(bytes.data() + start + RecordDataSizeOffset, static_cast<std::uint32_t>(data.size()));
    }
    return Rewritten(item, mergedFormId, dataChanged, bytes, start);
}

Expected<RewrittenRecord, MergeProblem> RewriteRecord(const SourceItem& record, const FormIdMapping& map,
                                                      const FormIdLocator& locate,
                                                      std::vector<std::vector<std::uint8_t>>& storage) {
    std::vector<std::uint8_t> bytes;
    Expected<RewrittenRecord, MergeProblem> rewritten = RewriteRecordInto(record, map, locate, bytes);
    if (rewritten && rewritten->changed) rewritten->bytes = storage.emplace_back(std::move(bytes));
    return rewritten;
}
