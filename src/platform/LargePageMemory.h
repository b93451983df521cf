// Memory for the many small objects a large load makes (hundreds of thousands of tree nodes and
// record objects): blocks of 2 MB or more are asked to be backed by the system's large pages where
// it has them (Linux: transparent huge pages, given on request), so that filling them costs a few
// page faults instead of one per 4 KB. Smaller blocks, and every block elsewhere, are ordinary
// memory. Meant as the upstream of pools and arenas, which ask for ever larger blocks as they grow.
#pragma once

#include <memory_resource>

std::pmr::memory_resource* LargePageMemory();

// Makes LargePageMemory the default memory resource, which the node lists and the record store
// draw their blocks from; the programs do so at start.
void UseLargePagesForSmallObjects();
