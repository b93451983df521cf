/*
 * Walks the structure's records in order, inflates the compressed ones, and sorts each FormID
 * found in their data by its mod index. Broken references are gathered by problem, record type and
 * subrecord, so a fault repeated many times becomes one entry with a count and its first example.
 * Records that cannot be inflated, or declare too much, are counted apart and add no references.
 */
#include "check/References.h"

#include "format/Compression.h"
#include "format/FormId.h"
#include "format/Layout.h"
#include "format/RecordSchema.h"
#include "format/Tag.h"

#include <map>
#include <tuple>
#include <unordered_set>

namespace {

using KindKey = std::tuple<ReferenceProblem, Tag, Tag>;

class ReferenceWalker {
public:
    ReferenceWalker(ByteSpan fileBytes, const PluginStructure& structure)
        : fileBytes_(fileBytes),
          structure_(structure),
          ownIndex_(static_cast<std::uint32_t>(structure.header.masters.size())),
          wholeFileRead_(!structure.broken) {
        // Filled before Run, since a record may refer to one that comes later in the file.
        for (const RecordEntry& record : structure.records) ownRecords_.insert(record.formId);
    }

    // Meant for one call: the result is moved out at the end. Copying from the ordered map gives
    // the broken list its sorting.
    ReferenceCheck Run() {
        for (const RecordEntry& record : structure_.records) Follow(record);
        for (auto& [key, broken] : kinds_) result_.broken.push_back(broken);
        return std::move(result_);
    }

private:
    void Follow(const RecordEntry& record) {
        const ByteSpan stored = fileBytes_.subspan(record.offset + RecordHeaderSize, record.dataSize);
        std::optional<std::vector<std::uint8_t>> inflated;
        if (record.flags & RecordFlagCompressed) {
            // docs/behaviour.md: Compressed records that declare too much.
            if (const std::optional<std::uint32_t> declared = OversizedDeclaration(stored)) {
                // The first such record is kept as the example with a count of 0, which the next
                // line raises to 1.
                if (!result_.oversized) result_.oversized = OversizedRecords{0, record, *declared};
                ++result_.oversized->records;
                return;
            }
            inflated = InflateRecordData(stored);
            if (!inflated) {
                if (result_.unreadableRecords++ == 0) result_.firstUnreadableOffset = record.offset;
                return;
            }
        }
        // A view into either buffer, so inflated is declared outside the branch to outlive it. For
        // a compressed record, the offsets reported below count from the start of the inflated
        // data.
        const ByteSpan data = inflated ? ByteSpan(*inflated) : stored;
        ForEachFormId(record.type, data, [&](Tag subrecord, std::size_t offset) {
            ++result_.references;
            const std::uint32_t formId = U32At(data, offset);
            // With two masters ownIndex_ is 2: mod indexes 0 and 1 belong to masters and are not
            // looked up, 2 must match a record here, and 3 or above names no master.
            if (ModIndex(formId) > ownIndex_) {
                Count(ReferenceProblem::NamesNoMaster, record, subrecord, formId, offset);
            } else if (ModIndex(formId) == ownIndex_ && wholeFileRead_ && !ownRecords_.contains(formId)) {
                Count(ReferenceProblem::NoSuchRecord, record, subrecord, formId, offset);
            }
        });
    }

    void Count(ReferenceProblem problem, const RecordEntry& record, Tag subrecord, std::uint32_t formId,
               std::size_t offset) {
        // A new key starts with a count of zero, so the first hit replaces the whole entry,
        // setting the count to 1. Later hits only raise the count and leave the first example in
        // place.
        BrokenReferences& kind = kinds_[KindKey{problem, record.type, subrecord}];
        if (kind.count++ == 0) {
            kind = BrokenReferences{problem, record.type,   subrecord,     ownIndex_, 1,
                                    formId,  record.formId, record.offset, offset};
        }
    }

    ByteSpan fileBytes_;
    const PluginStructure& structure_;
    std::uint32_t ownIndex_;
    bool wholeFileRead_;  // else the records after the break are unknown, and no object is missing
    std::unordered_set<std::uint32_t> ownRecords_;
    std::map<KindKey, BrokenReferences> kinds_;
    ReferenceCheck result_;
};

}  // namespace

// docs/behaviour.md "References in check".
ReferenceCheck CheckReferences(ByteSpan fileBytes, const PluginStructure& structure) {
    return ReferenceWalker(fileBytes, structure).Run();
}
