/*
 * Resolves a FormID by its high byte: with two masters, indices 0 and 1 give a master, 2 gives
 * ownFile, 3 gives nullopt.
 */
#include "format/FormId.h"

std::optional<ResolvedFormId> ResolveFormId(std::uint32_t formId, std::span<const std::string_view> masters,
                                            std::string_view ownFile) {
    const std::uint32_t index = ModIndex(formId);
    if (index < masters.size()) return ResolvedFormId{masters[index], ObjectId(formId)};
    if (index == masters.size()) return ResolvedFormId{ownFile, ObjectId(formId)};
    return std::nullopt;
}
