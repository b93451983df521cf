#include "PluginBuilder.h"

#include "format/Compression.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "platform/SystemFile.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace plugin_builder {

Bytes operator+(Bytes left, const Bytes& right) {
    left += right;
    return left;
}

Bytes& operator+=(Bytes& left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

Bytes U16(std::uint16_t value) {
    Bytes bytes(2);
    StoreUInt16LE(bytes.data(), value);
    return bytes;
}

Bytes U32(std::uint32_t value) {
    Bytes bytes(4);
    StoreUInt32LE(bytes.data(), value);
    return bytes;
}

Bytes Chars(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Text(std::string_view text) { return Chars(text) + Bytes{0}; }

Bytes Zeros(std::size_t count) { return Bytes(count, 0); }

Bytes Subrecord(std::string_view tag, const Bytes& data) {
    if (data.size() > 0xFFFF) throw std::length_error("subrecord data over 65535 bytes");
    return Chars(tag) + U16(static_cast<std::uint16_t>(data.size())) + data;
}

Bytes Edid(std::string_view text) { return Subrecord("EDID", Text(text)); }

Bytes Record(std::string_view type, const Bytes& data, std::uint32_t flags, std::uint32_t formId) {
    return Chars(type) + U32(static_cast<std::uint32_t>(data.size())) + U32(flags) + U32(formId) + Zeros(4) + data;
}

Bytes Masters(std::initializer_list<std::string_view> names) {
    Bytes masters;
    for (std::string_view name : names) masters += Subrecord("MAST", Text(name)) + Subrecord("DATA", Zeros(8));
    return masters;
}

Bytes HeaderRecord(const Bytes& more) {
    const Bytes hedr = U32(0x3F800000) /* 1.0f */ + U32(0) + U32(0x800);
    return Record("TES4", Subrecord("HEDR", hedr) + more);
}

static Bytes GroupWithLabel(const Bytes& label, std::int32_t groupType, const Bytes& contents) {
    return Chars("GRUP") + U32(static_cast<std::uint32_t>(GroupHeaderSize + contents.size())) + label +
           U32(static_cast<std::uint32_t>(groupType)) + Bytes{0x1E, 0x27, 0, 0} + contents;
}

Bytes Group(std::string_view label, const Bytes& contents) {
    return GroupWithLabel(Chars(label), TopLevelGroupType, contents);
}

Bytes NestedGroup(std::uint32_t label, std::int32_t groupType, const Bytes& contents) {
    return GroupWithLabel(U32(label), groupType, contents);
}

static std::uint32_t GridLabel(std::int16_t x, std::int16_t y) {
    return static_cast<std::uint16_t>(y) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) << 16);
}

Bytes WorldChildren(std::uint32_t worldFormId, const Bytes& contents) {
    return NestedGroup(worldFormId, WorldChildrenGroupType, contents);
}
Bytes InteriorBlock(std::uint32_t block, const Bytes& contents) {
    return NestedGroup(block, InteriorCellBlockGroupType, contents);
}
Bytes InteriorSubBlock(std::uint32_t subBlock, const Bytes& contents) {
    return NestedGroup(subBlock, InteriorCellSubBlockGroupType, contents);
}
Bytes ExteriorBlock(std::int16_t x, std::int16_t y, const Bytes& contents) {
    return NestedGroup(GridLabel(x, y), ExteriorCellBlockGroupType, contents);
}
Bytes ExteriorSubBlock(std::int16_t x, std::int16_t y, const Bytes& contents) {
    return NestedGroup(GridLabel(x, y), ExteriorCellSubBlockGroupType, contents);
}
Bytes CellChildren(std::uint32_t cellFormId, const Bytes& contents) {
    return NestedGroup(cellFormId, CellChildrenGroupType, contents);
}
Bytes TemporaryChildren(std::uint32_t cellFormId, const Bytes& contents) {
    return NestedGroup(cellFormId, CellTemporaryChildrenGroupType, contents);
}
Bytes Cell(const Bytes& data) { return Record("CELL", data); }

Bytes CompressedRecord(std::string_view type, std::uint32_t formId, const Bytes& data) {
    const std::vector<std::uint8_t> stored = DeflateRecordData(data);
    return Record(type, Bytes(stored.begin(), stored.end()), RecordFlagCompressed, formId);
}

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    const Bytes word = U32(value);
    for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = word[i];
}

Bytes Truncated(const Bytes& bytes, std::size_t keep) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(keep, bytes.size())));
}

std::filesystem::path NewTempFolder() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        const auto folder = base / ("torvex-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(folder)) return folder;
    }
}

TempFile::TempFile(const Bytes& bytes, const std::string& name) {
    const auto folder = NewTempFolder();
    const auto file = folder / PathFromUtf8(name);
    folder_ = PathToUtf8(folder);
    path_ = PathToUtf8(file);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path_);
}

TempFile::~TempFile() {
    std::error_code ignored;
    std::filesystem::remove_all(PathFromUtf8(folder_), ignored);
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace plugin_builder
