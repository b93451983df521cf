// Memory for the bytes a record object owns itself (the group headers the writer makes); loaded
// records point into their file's bytes instead (FileContents).
#pragma once

#include <cstddef>
#include <cstdint>

// At least size bytes, not cleared; throws std::bad_alloc when the memory is not there.
std::uint8_t* AllocateRecordMemory(std::size_t size);

// Gives back what AllocateRecordMemory returned; null is allowed.
void FreeRecordMemory(std::uint8_t* bytes);
