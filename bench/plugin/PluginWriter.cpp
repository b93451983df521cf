/*
 * Collects a record's data in data_ first, because the header before it states the size. A group's
 * size is known only at its end, so CloseGroup goes back to fill it in. written_ doubles as the
 * file offset of the next byte, which open_ remembers for each open group.
 */
#include "PluginWriter.h"

#include <algorithm>

void PluginWriter::Record(const char* type, const std::string& editorId, std::size_t dataBytes) {
    data_.clear();
    Subrecord("EDID", editorId.size() + 1, [&] { Append(editorId.data(), editorId.size()); data_.push_back(0); });
    // Pads to dataBytes exactly where room remains: for 100 and an empty ID, EDID takes 7 and DATA
    // 6 + 87. The cap keeps lengths within 16 bits.
    while (data_.size() + 6 < dataBytes) {
        const std::size_t chunk = std::min<std::size_t>(dataBytes - data_.size() - 6, 60000);
        Subrecord("DATA", chunk, [&] { for (std::size_t i = 0; i < chunk; ++i) data_.push_back(Filler()); });
    }
    Tag(type);
    U32(static_cast<std::uint32_t>(data_.size()));
    U32(0);
    U32(++formId_);
    U32(0);
    out_.write(reinterpret_cast<const char*>(data_.data()), static_cast<std::streamsize>(data_.size()));
    written_ += data_.size();
    ++stats_.Records;
}

void PluginWriter::HeaderRecord() {
    const char data[] = "HEDR\x0c\x00\x00\x00\x80\x3f\x00\x00\x00\x00\x00\x08\x00\x00"
                        "CNAM\x0a\x00generator";
    Tag("TES4");
    U32(sizeof(data));  // the array's final NUL ends the CNAM text
    U32(1);             // master file
    U32(0);
    U32(0);
    Raw(data, sizeof(data));
}

void PluginWriter::OpenGroup(const char* label, std::uint32_t labelValue, std::int32_t groupType) {
    open_.push_back(written_);
    Tag("GRUP");
    U32(0);  // size, written on close
    if (label != nullptr) Tag(label); else U32(labelValue);
    U32(static_cast<std::uint32_t>(groupType));
    U32(0x0000271E);
    ++stats_.Groups;
}

void PluginWriter::CloseGroup() {
    const std::uint64_t start = open_.back();
    open_.pop_back();
    const auto size = static_cast<std::uint32_t>(written_ - start);
    out_.seekp(static_cast<std::streamoff>(start + 4));
    const char bytes[4] = {char(size & 0xFF), char((size >> 8) & 0xFF), char((size >> 16) & 0xFF), char(size >> 24)};
    out_.write(bytes, 4);
    // Without this the next record would overwrite the group's contents.
    out_.seekp(0, std::ios::end);
}
