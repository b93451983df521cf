// The object IDs of a merged file's own objects: each keeps its own where it can, and two objects
// never share one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

// The highest object ID a FormID holds (24 bits).
inline constexpr std::uint32_t LastObjectId = 0x00FFFFFF;
// Object IDs below this, under index 0 of a file that names no master, are the engine's own
// objects (the player is 00000014): they mean the same in every file.
inline constexpr std::uint32_t FirstPluginObjectId = 0x800;

// wanted holds each object's own object ID, in the order in which the objects claim them. An
// object keeps its ID unless inUse holds it or an earlier object claimed it; it then takes the next
// ID above every wanted and every in-use one (and at least FirstPluginObjectId), and past the last
// ID the lowest one that is neither wanted nor in use. nullopt when the IDs run out.
std::optional<std::vector<std::uint32_t>> AssignObjectIds(std::span<const std::uint32_t> wanted,
                                                          const std::unordered_set<std::uint32_t>& inUse);
