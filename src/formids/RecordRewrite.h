// A record as the merged file holds it: every FormID of its header and of its data (decompressed
// where it is compressed) mapped. A record whose FormIDs all map to themselves stays the very
// bytes that were read; a compressed one is compressed again only when its data changed.
#pragma once

#include "format/ByteSpan.h"
#include "base/Expected.h"
#include "formids/FormIdLocator.h"
#include "formids/MergeFailure.h"
#include "formids/SourceStructure.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

using FormIdMapping = std::function<std::uint32_t(std::uint32_t formId)>;

struct RewrittenRecord {
    ByteSpan bytes;  // the record as read, or new bytes kept in the storage passed in
    bool changed = false;
};

// The record's type, FormID and flags are those its structure read; its data is read here. Fails
// when a compressed record's data cannot be decompressed, so that its FormIDs cannot be mapped.
Expected<RewrittenRecord, MergeProblem> RewriteRecord(const SourceItem& record, const FormIdMapping& map,
                                                      const FormIdLocator& locate,
                                                      std::vector<std::vector<std::uint8_t>>& storage);
// An uncompressed record, whose data keeps its size, with new bytes appended to bytes as
// RewriteRecordInto appends them: it cannot fail.
RewrittenRecord RewriteUncompressedRecordInto(const SourceItem& record, const FormIdMapping& map,
                                              const FormIdLocator& locate, std::vector<std::uint8_t>& bytes);
// A record whose data's FormIDs (as read, in the order the locator finds them) all map to
// themselves: its data stays as it is, compressed or not, and is not read; map is called for each
// FormID as RewriteRecordInto calls it.
RewrittenRecord RewriteKeepingData(const SourceItem& record, const FormIdMapping& map,
                                   std::span<const std::uint32_t> formIds, std::vector<std::uint8_t>& bytes);
// The same with new bytes appended to bytes, so that a writer of many records makes them side by
// side in one buffer; they hold the record until bytes is next changed.
Expected<RewrittenRecord, MergeProblem> RewriteRecordInto(const SourceItem& record, const FormIdMapping& map,
                                                          const FormIdLocator& locate, std::vector<std::uint8_t>& bytes);
