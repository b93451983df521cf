// How many processors this process may run on: those its affinity allows, which is fewer than the
// machine has when it was started on some of them (taskset, a container's share, Windows' start
// /affinity). Work split over more threads than that only takes turns.
#pragma once

unsigned UsableProcessors();
