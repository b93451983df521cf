// Keeps a fault on a file mapping from ending the process. A mapped file that another program cuts
// short gives SIGBUS at the first touch of a page it no longer holds (so does a page the disk can no
// longer read). For a fault inside a guarded mapping, the handler puts zero-filled memory over that
// mapping from the faulting page to its end and marks it damaged: the access is made again and
// reads zeros, which every reader of outside bytes takes as it takes any other bytes, and whoever
// hands the bytes on asks MappingDamaged and refuses. A fault anywhere else goes on to the handler
// there was before, or ends the process as it would have.
// Linux only: other systems read files into memory (see "Record bytes" in docs/behaviour.md).
#pragma once

#include <cstddef>

// Guards the size bytes mapped at start; returns the guard's slot, or -1 when no slot is free or the
// handler could not be installed (the caller then reads the file instead). Any thread may call it.
int GuardMapping(const void* start, std::size_t size);

// Ends the guard of slot; called before the mapping is removed.
void ReleaseMapping(int slot);

// True once a fault has put zeros into the mapping of slot.
bool MappingDamaged(int slot);
