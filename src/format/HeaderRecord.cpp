/*
 * Reads the opening TES4 record in two stages: its 20-byte header is checked against the file,
 * then a visitor collects fields from each subrecord the walk hands it. Problems found during the
 * walk are judged only afterwards, so the fields gathered before a break stay in the result.
 */
#include "format/HeaderRecord.h"

#include "format/Headers.h"
#include "format/Subrecords.h"
#include "format/Tag.h"

namespace {
constexpr std::size_t HedrSize = 12;
constexpr std::size_t MasterDataSize = 8;

std::string_view TextOf(std::span<const std::uint8_t> data) {
    return NulTerminatedText(TextAt(data, 0, data.size()));
}
}  // namespace

HeaderRecordRead ReadHeaderRecord(ByteSpan fileBytes) {
    HeaderRecordRead read;
    if (!Fits(fileBytes, 0, RecordHeaderSize) || !TagAt(fileBytes, 0, Tag("TES4"))) {
        read.problem = HeaderRecordProblem::Missing;
        return read;
    }
    const RecordHeaderFields fields = ReadRecordHeader(fileBytes.data());
    const std::uint64_t dataSize = fields.dataSize;
    if (!Fits(fileBytes, RecordHeaderSize, dataSize)) {
        read.problem = HeaderRecordProblem::OverrunsFile;
        read.offset = RecordDataSizeOffset;
        read.size = dataSize;
        return read;
    }
    // Set only once the data is known to fit, so it stays 0 for the two failures above; a data
    // size of 50 gives 70.
    read.end = RecordHeaderSize + static_cast<std::size_t>(dataSize);
    HeaderRecord& header = read.header;
    header.master = (fields.flags & RecordFlagMaster) != 0;

    bool hedrTooShort = false;
    Tag previousTag;
    const auto visit = [&](const Subrecord& s) {
        const Tag tag = s.tag;
        // HEDR counts only as the first subrecord; one further on is passed over and leaves
        // hedrRead false.
        if (s.offset == 0 && tag == Tag("HEDR")) {
            if (s.data.size() < HedrSize) {
                hedrTooShort = true;
                read.size = s.data.size();
            } else if (!hedrTooShort) {
                header.version = MakeFloatLE(s.data.data());
                header.recordCount = MakeUInt32LE(s.data.data() + 4);
                header.nextObjectId = MakeUInt32LE(s.data.data() + 8);
                read.hedrRead = true;
            }
        } else if (tag == Tag("MAST")) {
            header.masters.push_back({TextOf(s.data), std::nullopt});
        } else if (tag == Tag("DATA") && previousTag == Tag("MAST") && s.data.size() == MasterDataSize) {
            // Low word first: bytes 01 00 00 00 02 00 00 00 give 0x0000000200000001.
            header.masters.back().data = MakeUInt32LE(s.data.data()) | (std::uint64_t{MakeUInt32LE(s.data.data() + 4)} << 32);
        } else if (tag == Tag("CNAM")) {
            header.author = TextOf(s.data);
        } else if (tag == Tag("SNAM")) {
            header.description = TextOf(s.data);
        }
        previousTag = tag;
    };
    const std::optional<SubrecordBreak> broken =
        WalkSubrecords(fileBytes.subspan(RecordHeaderSize, static_cast<std::size_t>(dataSize)), visit);
    // A short HEDR is reported ahead of a later break, and read.size already holds its length from
    // the visitor.
    if (hedrTooShort) {
        read.problem = HeaderRecordProblem::HedrTooShort;
        read.offset = RecordHeaderSize + SubrecordDataSizeOffset;
    } else if (broken) {
        read.problem = broken->headerCut ? HeaderRecordProblem::SubrecordCut : HeaderRecordProblem::SubrecordOverruns;
        read.offset = RecordHeaderSize + broken->offset;
        read.size = broken->size;
    } else if (!read.hedrRead) {
        read.problem = HeaderRecordProblem::NoHedr;
        read.offset = RecordHeaderSize;
    }
    return read;
}
