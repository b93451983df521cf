// Arbitrary bytes as a plugin retargeted through a map whose sources are masters the shared test
// plugins name (Oblivion.esm among them, so that every seed depends on a merged source): it must end
// without a crash; a retarget that completes gives a file whose structure reads, whose header counts
// what it holds as many records and groups as the plugin had, and which names no merged source.
#include "formids/FileNames.h"
#include "formids/Retarget.h"
#include "formids/SourceStructure.h"
#include "messages/ErrorText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

MergeMap FixedMap() {
    MergeMap map;
    map.output = "Merged.esp";
    map.masters = {"Other.esm"};
    map.sources.push_back({"Oblivion.esm", {}, {{"NPC_", 0x00000007, 0x01000007}}, {{"GLOB", 0x00000014}}, {}});
    map.sources.push_back({"Blank.esm", {}, {{"BOOK", 0x00000CF0, 0x01000D00}}, {}, {}});
    map.sources.push_back(
        {"Creature Diversity.esp", {"Oblivion.esm"}, {{"CREA", 0x01000800, 0x01000801}}, {{"CREA", 0x00012345}}, {}});
    return map;
}

std::uint32_t CountItems(std::span<const SourceItem> items) {
    std::uint32_t count = 0;
    for (const SourceItem& item : items) count += 1 + CountItems(item.Children());
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MergeMap map = FixedMap();
    const Expected<RetargetedFile, MergeFailure> file = RetargetPlugin(ByteSpan(data, size), map, SchemaFormIdLocator());
    if (!file) {
        if (ErrorText(file.Error()).empty()) std::abort();
        return 0;
    }
    std::vector<std::uint8_t> bytes;
    for (ByteSpan block : file->blocks) bytes.insert(bytes.end(), block.begin(), block.end());
    const Expected<SourceStructure, MergeProblem> read = ReadSourceStructure(bytes);
    const Expected<SourceStructure, MergeProblem> original = ReadSourceStructure(ByteSpan(data, size));
    if (!read || !original) std::abort();
    const std::uint32_t items = CountItems(read->top);
    if (read->header.recordCount != items || items != CountItems(original->top)) std::abort();
    for (const MasterFile& master : read->header.masters) {
        for (const MergeMap::Source& source : map.sources) {
            if (SameFileName(master.name, source.name)) std::abort();
        }
    }
    return 0;
}
