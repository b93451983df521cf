// Arbitrary text as a merge map file: it is read or refused with a reason, exactly as the document
// reader it replaced reads or refuses it; whatever is read is written as nlohmann-json lays that
// document out, and read back as the same map.
#include "MergeMapDocumentReader.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string error, documentError;
    const std::optional<MergeMap> map = ParseMergeMap(input, error);
    if (ReadMergeMapDocument(input, documentError) != map || documentError != error) std::abort();
    if (!map) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::string text = MergeMapToJson(*map);
    if (nlohmann::ordered_json::parse(text).dump(2) + "\n" != text) std::abort();
    const std::optional<MergeMap> again = ParseMergeMap(text, error);
    if (!again || !(*again == *map)) std::abort();
    return 0;
}
