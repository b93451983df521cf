// Arbitrary text as a merge map file: it is read or refused with a reason, and whatever is read
// is written as nlohmann-json lays that document out, and read back as the same map.
#include "formids/MergeMapJson.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const std::optional<MergeMap> map = ParseMergeMap(std::string_view(reinterpret_cast<const char*>(data), size), error);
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
