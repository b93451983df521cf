// Plugin bytes for tests, written in a few lines (#include "support/PluginBuilder.h").
//
// Every helper returns a Bytes value; join pieces with +. The sizes in headers are computed from
// the contents, so a well-formed file needs no arithmetic in the test:
//
//     using namespace plugin_builder;
//     const Bytes file = HeaderRecord()
//         + Group("BOOK", Record("BOOK", Edid("Book1") + Subrecord("FULL", Text("A book")))
//                        + Record("BOOK", Edid("Book2")))
//         + Group("WRLD", Record("WRLD", Edid("Tamriel"))
//                        + WorldChildren(0x3C, ExteriorBlock(0, 0, Cell(Edid("Wilderness")))));
//     TempFile plugin(file);           // a temporary file, removed when `plugin` goes
//     harness.Open(plugin.Path());     // FormHarness from support/FormHarness.h
//
// For damaged files, start from well-formed bytes and break them: PutU32 overwrites a 32-bit
// field (for example a group size at offset + 4), Truncated keeps only the first bytes, and raw
// bytes can be joined in anywhere (Chars("GRUP") + U32(5), or Bytes{0x01, 0x02}).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace plugin_builder {

struct Bytes : std::vector<std::uint8_t> {
    using std::vector<std::uint8_t>::vector;
    Bytes() = default;
};
Bytes operator+(Bytes left, const Bytes& right);
Bytes& operator+=(Bytes& left, const Bytes& right);

// Plain pieces.
Bytes U16(std::uint16_t value);  // little-endian
Bytes U32(std::uint32_t value);  // little-endian
Bytes Chars(std::string_view text);  // exactly the bytes of text (a tag's four, or any), no terminator
Bytes Text(std::string_view text);  // the bytes of text followed by one NUL
Bytes Zeros(std::size_t count);

// A subrecord: tag, 16-bit data size, data.
Bytes Subrecord(std::string_view tag, const Bytes& data);
// The editor ID subrecord "EDID" with text and its terminating NUL.
Bytes Edid(std::string_view text);

// A record: type tag, data size, flags, FormID, a zero word, then data (normally subrecords).
Bytes Record(std::string_view type, const Bytes& data, std::uint32_t flags = 0, std::uint32_t formId = 0);
// The header record "TES4" whose data is an "HEDR" subrecord (version 1.0, record count, next
// object ID) followed by more (e.g. Subrecord("CNAM", Text("author"))).
Bytes HeaderRecord(const Bytes& more = {});

// For the header record: a "MAST" with each name and an 8-byte "DATA" of zeros after it, in order.
Bytes Masters(std::initializer_list<std::string_view> names);

// A group: "GRUP", size 20 + contents, label, group type, stamp 0x1E 0x27 0 0, then contents.
// Group() is a top-level group labelled with a record type; NestedGroup takes any label value.
Bytes Group(std::string_view label, const Bytes& contents);
Bytes NestedGroup(std::uint32_t label, std::int32_t groupType, const Bytes& contents);

// Nested groups of the types in format/Layout.h.
Bytes WorldChildren(std::uint32_t worldFormId, const Bytes& contents);
Bytes InteriorBlock(std::uint32_t block, const Bytes& contents);
Bytes InteriorSubBlock(std::uint32_t subBlock, const Bytes& contents);
// Exterior blocks are labelled by their grid position (y in the low 16 bits, x in the high).
Bytes ExteriorBlock(std::int16_t x, std::int16_t y, const Bytes& contents);
Bytes ExteriorSubBlock(std::int16_t x, std::int16_t y, const Bytes& contents);
Bytes CellChildren(std::uint32_t cellFormId, const Bytes& contents);
Bytes TemporaryChildren(std::uint32_t cellFormId, const Bytes& contents);
// A "CELL" record with the given data.
Bytes Cell(const Bytes& data);
// A record whose data is stored compressed (the size, then data deflated), with its FormID set.
Bytes CompressedRecord(std::string_view type, std::uint32_t formId, const Bytes& data);

// Damage.
void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value);
Bytes Truncated(const Bytes& bytes, std::size_t keep);

// A new empty folder of its own under the system's temporary folder, unique across processes.
std::filesystem::path NewTempFolder();

// A file holding bytes in a folder of its own under the system's temporary folder; name is the
// file's UTF-8 name there (its extension need not be .esp). Removed with its folder on destruction.
class TempFile {
public:
    explicit TempFile(const Bytes& bytes, const std::string& name = "test.esp");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string path_;
};

// The whole content of a file (empty if it cannot be read).
Bytes ReadFileBytes(const std::string& path);

}  // namespace plugin_builder
