// The editor ID of a record: the text of its first subrecord when that is an "EDID", up to the
// first NUL byte. Kept as the file's bytes.
#pragma once

#include "format/ByteSpan.h"

#include <string>
#include <string_view>

// The editor ID in a record's (uncompressed) data; empty when the first subrecord is no "EDID"
// or does not fit.
std::string_view EditorIdOfData(ByteSpan recordData);

// The editor ID in a compressed record's stored data, inflating only as far as the "EDID"
// subrecord; empty when there is none or the stream breaks before it.
std::string EditorIdOfCompressedData(ByteSpan storedData);
