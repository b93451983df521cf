// The header record "TES4" that opens every plugin and master file: the master flag, and its
// subrecords HEDR (version, the count of records and groups, the next object ID), CNAM (author),
// SNAM (description) and, for each master in order, MAST (its file name) with an 8-byte DATA.
#pragma once

#include "format/ByteSpan.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct MasterFile {
    std::string_view name;              // up to its NUL
    std::optional<std::uint64_t> data;  // the DATA right after its MAST, when there is one
};

struct HeaderRecord {
    bool master = false;  // RecordFlagMaster on the header record
    float version = 0;
    std::uint32_t recordCount = 0;  // records plus groups, the header record not counted
    std::uint32_t nextObjectId = 0;
    std::string_view author;       // CNAM, up to its NUL
    std::string_view description;  // SNAM, up to its NUL
    std::vector<MasterFile> masters;
};

// Why a header record could not be read, at HeaderRecordRead::offset.
enum class HeaderRecordProblem {
    None,
    Missing,            // the file does not begin with a 20-byte record header "TES4" (offset 0)
    OverrunsFile,       // its data of `size` bytes runs past the file's end (offset 4)
    SubrecordCut,       // fewer than 6 bytes are left for a subrecord header (offset: that header)
    SubrecordOverruns,  // a subrecord's `size` data bytes run past the record's end (offset: its header)
    HedrTooShort,       // the HEDR holds `size` bytes, fewer than 12 (offset: its size field)
    NoHedr,             // the first subrecord is no HEDR (offset 20)
};

struct HeaderRecordRead {
    HeaderRecord header;  // what was read before any problem
    bool hedrRead = false;  // the HEDR fields of header are set
    HeaderRecordProblem problem = HeaderRecordProblem::None;
    std::size_t offset = 0;
    std::uint64_t size = 0;
    std::size_t end = 0;  // where the header record ends (once its size was read)
};

// Reads the header record at the start of a file's bytes. Text fields are views into bytes.
HeaderRecordRead ReadHeaderRecord(ByteSpan fileBytes);
