// Steps shared by the file loader and the two group loaders: bounded word reads, the editor ID
// of a record, and the running 32-bit counters.
#pragma once

#include "plugin/PluginStream.h"

#include <cstdint>
#include <string>

// Reads the 4-byte word at the position into word when all of it lies before limit and the file
// holds it; false otherwise (docs/behaviour.md: A short read ends the load).
inline bool ReadWordWithin(PluginStream& stream, std::int64_t limit, void* word) {
    return stream.Position() + 4 <= limit && stream.Read(word, 4) == 4;
}

// Where a group loader may read: nothing at or past the group's end, nor past the file's end.
struct GroupBounds {
    std::int64_t Limit;      // the group's end
    std::int64_t ReadLimit;  // the group's end or the file's end, whichever comes first
};
// For a group whose loader was entered with the stream at its stamp, 16 bytes into its header.
GroupBounds BoundsOfGroup(const PluginStream& stream, std::int32_t groupSize);

// The scan's step over the words that are neither first nor second (tags as TagValue makes them):
// they are stepped over in one go and counted into consumed, as every word counts 4. True when a
// word that may be a tag is next and the scan goes on; false when the scan has counted to the
// group's size.
bool SkipToTag(PluginStream& stream, std::uint32_t first, std::uint32_t second, std::int64_t limit,
               std::int32_t groupSize, std::int64_t& consumed);

// Reads the first subrecord of a record's data at the position, its tag and length into tagBuf.
// When it is an "EDID" whose data lies wholly before limit, its data becomes editorIdData and the
// result is true; otherwise the record has no editor ID and editorIdData keeps its value.
bool ReadEditorId(PluginStream& stream, std::int64_t limit, char* tagBuf, std::string& editorIdData);

// The loaders' counters are signed 32-bit values that sizes from any file may push past their
// range; they wrap instead of overflowing.
// docs/behaviour.md: Counters and progress never overflow.
inline std::int32_t WrappingAdd(std::int32_t counter, std::int64_t amount) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(amount));
}
