// Compressed records (flag RecordFlagCompressed): their stored data is the decompressed size as
// a 4-byte little-endian word, then a zlib stream of the decompressed data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The most data a compressed record may declare. The game's records inflate to a few tens of
// kilobytes (a landscape's 23 KB among the shared plugins); one that declares more than this is
// damaged or hostile, and is refused before any memory is taken for it, so that inflating one
// record never takes more than this, whatever its size word or its stream says.
// docs/behaviour.md: Compressed records that declare too much.
inline constexpr std::uint32_t MostInflatedRecordBytes = std::uint32_t{16} << 20;

// The size the first word of stored declares, when it is more than MostInflatedRecordBytes.
std::optional<std::uint32_t> OversizedDeclaration(std::span<const std::uint8_t> stored);
// "declares N bytes, more than any record holds", for such a size.
std::string OversizedDeclarationText(std::uint32_t declared);

// The decompressed data; nullopt when the stream is broken, ends short of or beyond the size the
// first word declares, or that size is past MostInflatedRecordBytes.
std::optional<std::vector<std::uint8_t>> InflateRecordData(std::span<const std::uint8_t> stored);

// The stored form of data: its size, then data compressed.
std::vector<std::uint8_t> DeflateRecordData(std::span<const std::uint8_t> data);

// The first count bytes of the decompressed data, or as many as come before the stream ends or
// breaks; the size word is not consulted. Reads no more of the stream than it needs.
std::vector<std::uint8_t> InflatePrefix(std::span<const std::uint8_t> stored, std::size_t count);
