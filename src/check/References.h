// The references a file's records make to other records, found with the record schema: a
// reference whose mod index names no master points nowhere, and one with the file's own index
// points to an object only this file can hold, so no record of the file being that object is a
// broken reference too. Compressed records are read inflated.
#pragma once

#include "check/Findings.h"
#include "check/PluginStructure.h"
#include "format/ByteSpan.h"

#include <cstdint>
#include <optional>
#include <vector>

struct ReferenceCheck {
    std::uint64_t references = 0;  // every FormID found in the records' data
    std::vector<BrokenReferences> broken;  // ordered by problem, record type, subrecord
    std::uint64_t unreadableRecords = 0;   // compressed records whose data does not inflate
    std::optional<std::uint64_t> firstUnreadableOffset;
    std::optional<OversizedRecords> oversized;  // compressed records not inflated, as too large
};

// Follows the references of every record the structure holds; fileBytes are the bytes the
// structure was read from.
ReferenceCheck CheckReferences(ByteSpan fileBytes, const PluginStructure& structure);
