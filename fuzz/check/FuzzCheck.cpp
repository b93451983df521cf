// Arbitrary bytes through the structural reader, the whole check of one file and its report: it
// must end without a crash, and a break it reports lies inside the bytes it was given.
#include "check/FileCheck.h"
#include "check/StructureReader.h"
#include "cli/CheckReport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteSpan bytes(data, size);
    const PluginStructure structure = ReadStructure(bytes);
    if (structure.broken && structure.broken->offset > size) std::abort();
    const FileCheck check = CheckFileBytes("fuzz.esp", std::vector<std::uint8_t>(data, data + size));
    (void)ReportFile(check).json.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);  // must be valid UTF-8
    return 0;
}
