// Small plugins for the check's tests, on top of the shared plugin builder.
#pragma once

#include "support/PluginBuilder.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace check_builders {
using plugin_builder::Bytes;

// A record with its FormID set.
inline Bytes RecordWithId(std::string_view type, std::uint32_t formId, const Bytes& data, std::uint32_t flags = 0) {
    Bytes record = plugin_builder::Record(type, data, flags);
    plugin_builder::PutU32(record, 12, formId);
    return record;
}

// A header record naming masters and declaring count records and groups.
inline Bytes Header(std::uint32_t count, std::initializer_list<std::string_view> masters = {}) {
    Bytes more;
    for (std::string_view m : masters) {
        more += plugin_builder::Subrecord("MAST", plugin_builder::Text(m)) +
                plugin_builder::Subrecord("DATA", plugin_builder::Zeros(8));
    }
    Bytes header = plugin_builder::HeaderRecord(more);
    plugin_builder::PutU32(header, 30, count);  // HEDR data at 26: version, count, next object ID
    return header;
}
}  // namespace check_builders

