// The record schema as data: for each record type, the subrecords that hold FormIDs and how they
// are laid out. Read by ForEachFormId; the tests read it to see that every record type has an
// entry.
#pragma once

#include "format/Tag.h"

#include <cstdint>
#include <string_view>
#include <vector>

enum class FormIdLayout : std::uint8_t {
    Single,           // one FormID at `offset` (a plain FormID subrecord has offset 0)
    Array,            // FormIDs from `offset` on, one every `stride` bytes, while they fit
    Condition,        // a condition (CTDA, CTDT): a global in place of the value when its flag
                      // says so, and the parameters that its function takes as FormIDs
    PackageLocation,  // PLDT: a location type, then a FormID for the types that name an object
    PackageTarget,    // PTDT: a target type, then a FormID for the types that name an object
};

struct FormIdField {
    Tag subrecord;
    FormIdLayout layout;
    std::uint16_t offset;
    std::uint16_t stride;  // Array only
};

struct RecordSchemaEntry {
    Tag recordType;
    std::string_view source;   // where the layout is documented
    std::vector<FormIdField> fields;
};

// Every record type of the game, in alphabetical order of type; types without FormIDs have an
// entry with no fields.
const std::vector<RecordSchemaEntry>& RecordSchemaTable();
