// The references a file's records make to other records, found with the record schema: a
// reference whose mod index names no master points nowhere, and one with the file's own index
// points to an object only this file can hold, so no record of the file being that object is a
// broken reference too. Compressed records are read inflated.
#pragma once

#include "check/PluginStructure.h"
#include "format/ByteSpan.h"

#include <cstdint>
#include <optional>
#include <vector>

enum class ReferenceProblem {
    NamesNoMaster,  // its mod index is neither a master's nor the file's own
    NoSuchRecord,   // the file's own index, but no record of the file has that FormID (not
                    // judged when the structure breaks: the records after the break are unknown)
};

// One kind of broken reference: a problem in one subrecord of one record type, how often, and
// where it is first met.
struct BrokenReferences {
    ReferenceProblem problem = ReferenceProblem::NamesNoMaster;
    FourCC recordType{};
    FourCC subrecord{};
    std::uint64_t count = 0;
    std::uint32_t firstFormId = 0;          // the reference
    std::uint32_t firstRecordFormId = 0;    // the record that makes it
    std::uint64_t firstRecordOffset = 0;    // of that record's header in the file
    std::uint64_t firstDataOffset = 0;      // of the reference within that record's data
};

struct ReferenceCheck {
    std::uint64_t references = 0;  // every FormID found in the records' data
    std::vector<BrokenReferences> broken;  // ordered by problem, record type, subrecord
    std::uint64_t unreadableRecords = 0;   // compressed records whose data does not inflate
    std::optional<std::uint64_t> firstUnreadableOffset;
};

// Follows the references of every record the structure holds; fileBytes are the bytes the
// structure was read from.
ReferenceCheck CheckReferences(ByteSpan fileBytes, const PluginStructure& structure);
