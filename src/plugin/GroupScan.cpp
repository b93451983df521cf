#include "plugin/GroupScan.h"

#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tags.h"

#include <algorithm>

GroupBounds BoundsOfGroup(const PluginStream& stream, std::int32_t groupSize) {
    const std::int64_t limit = stream.Position() - 16 + groupSize;
    return {limit, std::min(limit, stream.Size())};
}

bool SkipToTag(PluginStream& stream, std::uint32_t first, std::uint32_t second, std::int64_t limit,
               std::int32_t groupSize, std::int64_t& consumed) {
    const std::int64_t wordsLeft = (groupSize - consumed + 3) / 4;
    const std::int64_t before = stream.Position();
    stream.SkipWordsExcept(first, second, std::min(limit, before + 4 * wordsLeft));
    consumed += stream.Position() - before;
    return consumed < groupSize;
}

bool ReadEditorId(PluginStream& stream, std::int64_t limit, char* tagBuf, std::string& editorIdData) {
    if (!ReadWordWithin(stream, limit, tagBuf) || !TagEquals(tagBuf, TagEDID)) return false;
    if (stream.Position() + 2 > limit || stream.Read(tagBuf, 2) != 2) return false;
    const std::uint32_t length = MakeUInt16LE(tagBuf);
    if (stream.Position() + length > limit) return false;
    const std::uint8_t* data = stream.BytesAt(stream.Position(), length);
    if (data == nullptr) return false;
    // Into the buffer that is there: most editor IDs fit the last one's.
    editorIdData.assign(reinterpret_cast<const char*>(data), length);
    stream.SeekRelative(length);
    return true;
}
