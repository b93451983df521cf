// The editor ID of a record: the text of its first subrecord when that is "EDID".
#pragma once

#include "check/LittleEndian.h"

#include <deque>
#include <string>
#include <string_view>

// record is the whole record, header included, and lies inside the file's bytes. A compressed
// record's editor ID is inflated (only as far as the EDID subrecord) into store, which owns it.
std::string_view EditorIdOf(ByteSpan record, std::uint32_t flags, std::deque<std::string>& store);
