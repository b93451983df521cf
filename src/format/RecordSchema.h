// Where FormIDs stand in Oblivion's records and group headers, for every reader that follows
// references (the checker) and every writer that renumbers them (the game-ready merge). The
// places themselves are data, one table per record type (RecordSchemaTable.cpp) and one of the
// condition functions (ConditionFunctions.cpp).
#pragma once

#include "format/Tag.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

// Calls visit(subrecordTag, offset) for each 4-byte FormID at data[offset] that the schema
// places in a record of type recordType ("NPC_") whose decompressed data is data, in
// ascending offset order. Subrecords the schema does not know are skipped; a subrecord too short
// for its layout yields only the FormIDs that fit in it, and the walk ends where a subrecord no
// longer fits the data. A FormID of 0 means "none" and is not visited.
void ForEachFormId(Tag recordType, std::span<const std::uint8_t> data,
                   const std::function<void(Tag subrecordTag, std::size_t offset)>& visit);

// True for the group types whose label is a FormID: the children groups, which hold the records
// below a record and are labelled with its FormID: world children (1), cell children (6), topic
// children (7) and the persistent, temporary and visible-distant children of a cell (8 to 10).
bool GroupLabelHoldsFormId(std::int32_t groupType);
