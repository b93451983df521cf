// The words of a broken structure that check and the merges share.
#include "messages/ErrorText.h"

#include "format/HeaderRecord.h"
#include "format/Layout.h"

std::string ExpectedText(const HeaderRecordBreaks& b) {
    const auto Str = [](std::uint64_t value) { return std::to_string(value); };
    switch (b.problem) {
        case HeaderRecordProblem::None:
        case HeaderRecordProblem::Missing:
            break;
        case HeaderRecordProblem::OverrunsFile:
            return "expected a header record that ends inside the file, but it declares " + Str(b.size) +
                   " data bytes, reaching byte " + Str(RecordHeaderSize + b.size) + " of " + Str(b.fileSize);
        case HeaderRecordProblem::SubrecordCut:
            return "expected a subrecord header of 6 bytes, but " + Str(b.end - b.offset) +
                   " bytes remain of the header record";
        case HeaderRecordProblem::SubrecordOverruns:
            return "expected a subrecord that ends inside the header record (byte " + Str(b.end) +
                   "), but it reaches byte " + Str(b.offset + SubrecordHeaderSize + b.size);
        case HeaderRecordProblem::HedrTooShort:
            return "expected 12 data bytes in HEDR, found " + Str(b.size);
        case HeaderRecordProblem::NoHedr:
            return "expected the HEDR subrecord at the start of the header record's data";
    }
    return "expected the header record \"TES4\"";
}

std::string GroupTooSmallText(std::uint64_t size) {
    return "expected a group size of at least " + std::to_string(GroupHeaderSize) + " bytes, found " +
           std::to_string(size);
}
