// Compressed records (flag RecordFlagCompressed): their stored data is the decompressed size as
// a 4-byte little-endian word, then a zlib stream of the decompressed data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The decompressed data; nullopt when the stream is broken, or ends short of or beyond the size
// the first word declares.
std::optional<std::vector<std::uint8_t>> InflateRecordData(std::span<const std::uint8_t> stored);

// The stored form of data: its size, then data compressed.
std::vector<std::uint8_t> DeflateRecordData(std::span<const std::uint8_t> data);

// The first count bytes of the decompressed data, or as many as come before the stream ends or
// breaks; the size word is not consulted. Reads no more of the stream than it needs.
std::vector<std::uint8_t> InflatePrefix(std::span<const std::uint8_t> stored, std::size_t count);
