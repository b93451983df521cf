#include "formids/Retarget.h"

#include "format/FormId.h"
#include "format/Headers.h"
#include "format/RecordSchema.h"
#include "formids/FileNames.h"
#include "formids/MergedHeader.h"
#include "formids/RecordRewrite.h"
#include "formids/RetargetMapping.h"
#include "formids/SourceStructure.h"

#include <limits>
#include <unordered_map>

namespace {

class RetargetWriter {
public:
    RetargetWriter(const SourceStructure& structure, const MergeMap& map, const RetargetMapping& mapping,
                   const FormIdLocator& locate, RetargetedFile& file)
        : structure_(structure), map_(map), mapping_(mapping), locate_(locate), file_(file) {}

    // Writes items' blocks; adds the bytes written to size and the records and groups to count.
    Expected<void, MergeFailure> Write(std::span<const SourceItem> items, std::uint64_t& size) {
        for (const SourceItem& item : items) {
            ++count_;
            Expected<void, MergeFailure> written = IsGroup(item) ? WriteGroup(item, size) : WriteRecord(item, size);
            if (!written) return written;
        }
        return {};
    }

    std::uint32_t Count() const { return count_; }

private:
    std::uint32_t Map(std::uint32_t formId, const RetargetPlace& place) {
        const RetargetedFormId mapped = mapping_.Map(formId);
        using Kind = RetargetedFormId::Kind;
        if (mapped.kind == Kind::Dangling) {
            file_.report.dangling.push_back({map_.sources[mapped.source].name, formId, place, mapped.meetsAnother});
        } else if (mapped.kind == Kind::Renumbered) {
            const auto [at, fresh] = renumbered_.try_emplace(formId, file_.report.renumbered.size());
            if (fresh) file_.report.renumbered.push_back({map_.sources[mapped.source].name, formId, mapped.formId, 0});
            ++file_.report.renumbered[at->second].references;
        }
        return mapped.formId;
    }

    Expected<void, MergeFailure> WriteRecord(const SourceItem& item, std::uint64_t& size) {
        const RetargetPlace place{structure_.OffsetOf(item), false, RecordTypeOf(item).Value(), RecordFormIdOf(item)};
        const FormIdMapping map = [this, &place](std::uint32_t formId) { return Map(formId, place); };
        const Expected<RewrittenRecord, MergeProblem> record = RewriteRecord(item, map, locate_, file_.storage);
        if (!record) return Unexpected(MergeFailure{record.Error(), {}, structure_.PlaceOf(item)});
        ++(record->changed ? file_.report.recordsRetargeted : file_.report.recordsUnchanged);
        file_.blocks.push_back(record->bytes);
        size += record->bytes.size();
        return {};
    }

    // A group's header is written anew when its label or, with a record whose compressed data was
    // made again, its size changes.
    Expected<void, MergeFailure> WriteGroup(const SourceItem& group, std::uint64_t& size) {
        const GroupHeaderFields read = ReadGroupHeader(group.Bytes().data());
        GroupHeaderFields header = read;
        if (GroupLabelHoldsFormId(read.type))
            header.label = Map(read.label, {structure_.OffsetOf(group), true, static_cast<std::uint32_t>(read.type), 0});
        if (header.label != read.label) ++file_.report.groupLabelsRetargeted;
        const std::size_t headerBlock = file_.blocks.size();
        file_.blocks.push_back(group.Bytes());
        std::uint64_t groupSize = GroupHeaderSize;
        if (Expected<void, MergeFailure> written = Write(group.Children(), groupSize); !written) return written;
        if (groupSize > std::numeric_limits<std::uint32_t>::max())
            return Unexpected(MergeFailure{RetargetedGroupOver4GB{structure_.OffsetOf(group)}, {}, {}});
        header.size = static_cast<std::uint32_t>(groupSize);
        if (header != read) {
            std::vector<std::uint8_t>& made = file_.storage.emplace_back(GroupHeaderSize);
            WriteGroupHeader(made.data(), header);
            file_.blocks[headerBlock] = made;
        }
        size += groupSize;
        return {};
    }

    const SourceStructure& structure_;
    const MergeMap& map_;
    const RetargetMapping& mapping_;
    const FormIdLocator& locate_;
    RetargetedFile& file_;
    std::unordered_map<std::uint32_t, std::size_t> renumbered_;  // by FormID as read: place in the report
    std::uint32_t count_ = 0;
};

std::vector<std::string> MasterNames(const HeaderRecord& header) {
    std::vector<std::string> names;
    for (const MasterFile& master : header.masters) names.emplace_back(master.name);
    return names;
}

// The plugin's own header with the new masters and the true count: a kept master keeps its DATA
// (behaviour.md "Retarget: header").
MergedHeaderFields HeaderFields(const HeaderRecord& header, const std::vector<std::string>& masters,
                                std::uint32_t count) {
    MergedHeaderFields fields;
    fields.master = header.master;
    fields.version = header.version;
    fields.recordCount = count;
    fields.nextObjectId = header.nextObjectId;
    fields.author = header.author;
    fields.description = header.description;
    for (const std::string& name : masters) {
        MergedMaster& master = fields.masters.emplace_back(MergedMaster{name, 0});
        for (const MasterFile& read : header.masters) {
            if (SameFileName(read.name, name)) {
                master.data = read.data.value_or(0);
                break;
            }
        }
    }
    return fields;
}

}  // namespace

Expected<RetargetedFile, MergeFailure> RetargetPlugin(ByteSpan plugin, const MergeMap& map, const FormIdLocator& locate) {
    // behaviour.md "Retarget".
    const Expected<SourceStructure, MergeProblem> structure = ReadSourceStructure(plugin);
    if (!structure) return Unexpected(MergeFailure{structure.Error(), {}, {}});
    const std::vector<std::string> masters = MasterNames(structure->header);
    const Expected<RetargetMapping, MergeProblem> mapping = RetargetMapping::Build(map, masters);
    if (!mapping) return Unexpected(MergeFailure{mapping.Error(), {}, {}});

    RetargetedFile file;
    file.report.masters = mapping->Masters();
    file.report.sourcesNamed = MergedSourcesNamed(map, masters);
    if (structure->header.master && !NamesMasterFile(map.output)) file.report.pluginMaster = map.output;
    file.blocks.emplace_back();  // the header record, once the count is known
    RetargetWriter writer(*structure, map, *mapping, locate, file);
    std::uint64_t size = 0;
    if (Expected<void, MergeFailure> written = writer.Write(structure->top, size); !written)
        return Unexpected(written.Error());

    std::optional<std::vector<std::uint8_t>> header =
        BuildMergedHeader(HeaderFields(structure->header, mapping->Masters(), writer.Count()));
    if (!header) return Unexpected(MergeFailure{HeaderCannotHoldNames{true}, {}, {}});
    file.blocks.front() = file.storage.emplace_back(std::move(*header));
    return file;
}
