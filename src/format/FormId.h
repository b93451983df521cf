// FormIDs: a record's 32-bit identity. The high byte is the mod index, the position of a master in
// the file's list of masters, or the file's own records when it equals the number of masters; the
// low 24 bits are the object ID within that file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

constexpr std::uint32_t ModIndex(std::uint32_t formId) { return formId >> 24; }

// The most masters a file may name: with itself, the game's 255 mod indices; FF is the one it
// keeps for the objects it makes while running.
inline constexpr std::size_t MostMasters = 254;
constexpr std::uint32_t ObjectId(std::uint32_t formId) { return formId & 0x00FFFFFF; }
constexpr std::uint32_t MakeFormId(std::uint32_t modIndex, std::uint32_t objectId) {
    return (modIndex << 24) | ObjectId(objectId);
}

// The file a FormID points into and the object there.
struct ResolvedFormId {
    std::string_view file;
    std::uint32_t objectId;
};

// Resolves formId, read in a file named ownFile whose masters are masters (in order); nullopt
// when its mod index names neither a master nor the file itself.
std::optional<ResolvedFormId> ResolveFormId(std::uint32_t formId, std::span<const std::string_view> masters,
                                            std::string_view ownFile);
