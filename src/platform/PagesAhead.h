// Maps the pages of a stretch of a mapped file in one go, ahead of the thread that will read them,
// which then meets no fault for every few pages, each a trip into the system (Linux). Nothing is
// read, and a stretch of the file that is gone maps nothing (its reader then meets it as
// MappingGuard says); elsewhere, and on memory that is no file's mapping, it changes nothing that
// a reader sees.
#pragma once

#include <cstddef>
#include <cstdint>

void MapPagesAhead(const std::uint8_t* bytes, std::size_t size);
