// Arbitrary bytes as two sources of a game-ready merge of every top-level group they hold (the
// first two bytes say where the second source starts; the whole input is also merged with itself,
// so that every own object collides): it must end without a crash; a merge that completes gives a
// file whose groups fit their sizes and whose header counts what it holds, and whose structure
// the checker finds sound when it finds every source's sound.
#include "check/StructureReader.h"
#include "formids/GameReadyMerge.h"
#include "formids/SourceStructure.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void MergeAndJudge(const std::vector<ByteSpan>& files) {
    GameReadyRequest request;
    std::vector<std::uint32_t> labels;
    bool soundSources = true;
    for (std::size_t s = 0; s < files.size(); ++s) {
        soundSources = soundSources && !ReadStructure(files[s]).broken;
        request.sources.push_back({"Source" + std::to_string(s) + ".esp", files[s], {}, std::nullopt});
        const Expected<SourceStructure, MergeProblem> structure = ReadSourceStructure(files[s]);
        if (!structure) continue;
        for (const SourceItem& item : structure->top) {
            if (IsGroup(item) && std::find(labels.begin(), labels.end(), GroupLabelOf(item)) == labels.end())
                labels.push_back(GroupLabelOf(item));
        }
    }
    for (std::uint32_t label : labels) {
        GameReadyGroup& group = request.groups.emplace_back(GameReadyGroup{Tag(label), {}});
        for (std::size_t s = 0; s < files.size(); ++s) group.sources.push_back(s);
    }
    const Expected<GameReadyFile, MergeFailure> file = BuildGameReadyFile(request, SchemaFormIdLocator());
    if (!file) return;
    std::vector<std::uint8_t> bytes;
    for (ByteSpan block : file->blocks) bytes.insert(bytes.end(), block.begin(), block.end());
    const Expected<SourceStructure, MergeProblem> read = ReadSourceStructure(bytes);
    if (!read) std::abort();
    std::uint32_t items = 0;
    const auto count = [&](const auto& self, std::span<const SourceItem> within) -> void {
        for (const SourceItem& item : within) {
            ++items;
            self(self, item.Children());
        }
    };
    count(count, read->top);
    if (read->header.recordCount != items) std::abort();
    if (soundSources && ReadStructure(bytes).broken) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteSpan input(data, size);
    MergeAndJudge({input, input});
    if (size >= 2) {
        const std::size_t split = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
        MergeAndJudge({input.subspan(2, split), input.subspan(2 + split)});
    }
    return 0;
}
