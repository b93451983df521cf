#include "plugin/GroupScan.h"

#include "plugin/PluginFormat.h"

bool ReadEditorId(PluginStream& stream, std::int64_t limit, char* tagBuf, std::string& editorIdData) {
    if (!ReadWordWithin(stream, limit, tagBuf) || !TagEquals(tagBuf, TagEDID)) return false;
    if (stream.Position() + 2 > limit || stream.Read(tagBuf, 2) != 2) return false;
    const std::uint32_t length = MakeUInt32LE(static_cast<std::uint8_t>(tagBuf[0]), static_cast<std::uint8_t>(tagBuf[1]), 0, 0);
    if (stream.Position() + length > limit) return false;
    std::string data(length, '\0');
    if (stream.Read(data.data(), length) != length) return false;
    editorIdData = std::move(data);
    return true;
}

std::string EditorIdText(const std::string& editorIdData) {
    return editorIdData.substr(0, editorIdData.find('\0'));
}
