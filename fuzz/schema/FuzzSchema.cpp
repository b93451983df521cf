// Arbitrary bytes as the data of a record of every type the schema knows: every FormID it places
// lies inside the data, in ascending order, and holds a FormID other than 0.
#include "format/LittleEndian.h"
#include "format/RecordSchema.h"
#include "format/RecordSchemaTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const RecordSchemaEntry& entry : RecordSchemaTable()) {
        std::size_t next = 0;  // the least offset the next FormID may have
        ForEachFormId(entry.recordType, bytes, [&](Tag, std::size_t offset) {
            if (offset < next || offset > size || size - offset < 4) std::abort();
            if (MakeUInt32LE(data + offset) == 0) std::abort();
            next = offset + 1;
        });
    }
    return 0;
}
