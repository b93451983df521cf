#include "format/EditorId.h"

#include "format/Compression.h"
#include "format/Layout.h"
#include "format/Tag.h"

std::string_view EditorIdOfData(ByteSpan recordData) {
    if (!Fits(recordData, 0, SubrecordHeaderSize) || !TagAt(recordData, 0, "EDID")) return {};
    const std::uint16_t size = U16At(recordData, SubrecordDataSizeOffset);
    if (!Fits(recordData, SubrecordHeaderSize, size)) return {};
    return NulTerminatedText(TextAt(recordData, SubrecordHeaderSize, size));
}

std::string EditorIdOfCompressedData(ByteSpan storedData) {
    const std::vector<std::uint8_t> head = InflatePrefix(storedData, SubrecordHeaderSize);
    if (head.size() < SubrecordHeaderSize || !TagAt(head, 0, "EDID")) return {};
    const std::vector<std::uint8_t> subrecord =
        InflatePrefix(storedData, SubrecordHeaderSize + std::size_t{U16At(head, SubrecordDataSizeOffset)});
    // As much of the text as the stream gives, when it breaks inside it.
    const ByteSpan text = ByteSpan(subrecord).subspan(SubrecordHeaderSize);
    return std::string(NulTerminatedText(TextAt(text, 0, text.size())));
}
