#include "format/EditorId.h"

#include "format/Compression.h"
#include "format/Headers.h"
#include "format/Tag.h"

std::string_view EditorIdOfData(ByteSpan recordData) {
    if (!Fits(recordData, 0, SubrecordHeaderSize)) return {};
    const SubrecordHeaderFields header = ReadSubrecordHeader(recordData.data());
    if (header.tag != Tag("EDID") || !Fits(recordData, SubrecordHeaderSize, header.dataSize)) return {};
    return NulTerminatedText(TextAt(recordData, SubrecordHeaderSize, header.dataSize));
}

std::string EditorIdOfCompressedData(ByteSpan storedData) {
    const std::vector<std::uint8_t> head = InflatePrefix(storedData, SubrecordHeaderSize);
    if (head.size() < SubrecordHeaderSize) return {};
    const SubrecordHeaderFields header = ReadSubrecordHeader(head.data());
    if (header.tag != Tag("EDID")) return {};
    const std::vector<std::uint8_t> subrecord = InflatePrefix(storedData, SubrecordHeaderSize + std::size_t{header.dataSize});
    // As much of the text as the stream gives, when it breaks inside it.
    const ByteSpan text = ByteSpan(subrecord).subspan(SubrecordHeaderSize);
    return std::string(NulTerminatedText(TextAt(text, 0, text.size())));
}
