// Advice to the system on the pages of a stretch of a mapped file (Linux); elsewhere, and on
// memory that is no file's mapping, it changes nothing that a reader sees.
#pragma once

#include <cstddef>
#include <cstdint>

// Maps the pages in one go, ahead of the thread that will read them, which then meets no fault for
// every few pages, each a trip into the system. Nothing is read, and a stretch of the file that is
// gone maps nothing (its reader then meets it as MappingGuard says).
void MapPagesAhead(const std::uint8_t* bytes, std::size_t size);
// Gives back the pages that lie wholly inside the stretch: they stay the file's bytes, read again
// from the system's cache when next read, and no longer count towards the program's memory.
void GivePagesBack(const std::uint8_t* bytes, std::size_t size);
