#include "merge/MergeHeaderTemplate.h"

#include "formids/MergedHeader.h"

#include <optional>
#include <string>

namespace {
// HEDR's counts are fixed values, not the file's.
constexpr std::uint32_t RecordCount = 195;
constexpr std::uint32_t NextObjectId = 2188;
constexpr std::string_view Invitation = ">> torvex.example.org";
}  // namespace

std::vector<std::uint8_t> MergeHeader(bool master) {
    MergedHeaderFields fields;
    fields.master = master;
    fields.version = 0.8f;
    fields.recordCount = RecordCount;
    fields.nextObjectId = NextObjectId;
    fields.author = std::string(MergeHeaderAuthor);
    fields.description = std::string(Invitation);
    // Its texts are these short constants, which always fit their subrecords.
    return BuildMergedHeader(fields).value();
}
