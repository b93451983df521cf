// Memory for the bytes of record objects. A block of a few hundred MB filled through 4 KB page
// faults costs several times reading the same bytes from the cache, so large blocks are asked for
// in huge pages where the system has them.
#pragma once

#include <cstddef>
#include <cstdint>

// At least size bytes, not cleared; throws std::bad_alloc when the memory is not there.
std::uint8_t* AllocateRecordMemory(std::size_t size);

// Gives back what AllocateRecordMemory returned; null is allowed.
void FreeRecordMemory(std::uint8_t* bytes);
