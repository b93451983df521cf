#include "GameReadyFixture.h"

#include "format/Subrecords.h"
#include "format/Tag.h"

#include <zlib.h>

namespace game_ready_fixture {

using namespace plugin_builder;

void FridLocator(Tag, std::span<const std::uint8_t> data, const FormIdVisit& visit) {
    ForEachSubrecord(data, [&](const ::Subrecord& subrecord) {
        if (subrecord.tag == Tag("FRID")) visit(subrecord.tag, subrecord.offset + 6);
    });
}

FormIdLocator FridLocatorChangingAfter(int look, int& looks, std::function<void()> change) {
    return [look, &looks, change = std::move(change)](Tag type, std::span<const std::uint8_t> data,
                                                      const FormIdVisit& visit) {
        FridLocator(type, data, visit);
        if (++looks == look) change();
    };
}

Bytes Frid(std::uint32_t formId) { return plugin_builder::Subrecord("FRID", U32(formId)); }

Bytes Rec(std::string_view type, std::uint32_t formId, const Bytes& data, std::uint32_t flags) {
    return Record(type, data, flags, formId);
}

Bytes CompressedRec(std::string_view type, std::uint32_t formId, const Bytes& data, int level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes stream(size);
    compress2(stream.data(), &size, data.data(), static_cast<uLong>(data.size()), level);
    stream.resize(size);
    return Rec(type, formId, U32(static_cast<std::uint32_t>(data.size())) + stream, kCompressed);
}

Merged MergeSources(const std::vector<Source>& sources, const std::vector<DroppedGroup>& groups, bool master,
                    const FormIdLocator& locate) {
    GameReadyRequest request;
    for (const Source& source : sources) request.sources.push_back({source.name, source.bytes, {}, std::nullopt});
    for (const DroppedGroup& group : groups) request.groups.push_back({Tag::Of(group.label), group.sources});
    request.master = master;
    return MergeRequest(std::move(request), locate);
}

Merged MergeRequest(GameReadyRequest request, const FormIdLocator& locate) {
    request.author = kAuthor;
    if (request.output.empty()) request.output = "Output.esp";
    Merged merged;
    Expected<GameReadyFile, MergeFailure> built = BuildGameReadyFile(request, locate);
    if (built) merged.file = *std::move(built);
    else merged.failure = built.Error();
    if (merged.file) {
        for (ByteSpan block : merged.file->blocks) merged.bytes.insert(merged.bytes.end(), block.begin(), block.end());
    }
    return merged;
}

Bytes ExpectedHeader(const Header& header) {
    const Bytes hedr = U32(header.versionBits) + U32(header.count) + U32(header.nextObjectId);
    return Record("TES4",
                  plugin_builder::Subrecord("HEDR", hedr) + plugin_builder::Subrecord("CNAM", Text(kAuthor)) +
                      plugin_builder::Subrecord("SNAM", Text(header.description)) + header.masters,
                  header.master ? 1u : 0u);
}

}  // namespace game_ready_fixture
