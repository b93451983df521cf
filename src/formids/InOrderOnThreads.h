// Work cut into slices that are done on threads a few slices ahead of the one taken, and taken in
// order, so that what comes of it is what one pass in order makes.
#pragma once

#include <cstddef>
#include <deque>
#include <future>
#include <utility>

// Slices done ahead of the one being taken: two threads at work while the taking waits.
inline constexpr std::size_t SlicesAhead = 2;

// Calls take(work(i)) for i from 0 to count, in order, with work(i) done on a thread of its own
// up to SlicesAhead slices ahead; one slice alone is done here, as a thread would only cost its
// start (a merge of many small files has one slice for each). Stops at the first take that returns
// false; returns whether none did. An exception of work comes out of the call, once every thread
// is done.
template <class Work, class Take>
bool InOrderOnThreads(std::size_t count, const Work& work, const Take& take) {
    if (count == 1) return take(work(0));
    using Result = decltype(work(std::size_t{}));
    std::deque<std::future<Result>> ahead;  // their destruction waits for the threads
    std::size_t next = 0;
    while (next < count || !ahead.empty()) {
        while (next < count && ahead.size() < SlicesAhead) {
            ahead.push_back(std::async(std::launch::async, [&work, slice = next] { return work(slice); }));
            ++next;
        }
        Result result = ahead.front().get();
        ahead.pop_front();
        if (!take(std::move(result))) return false;
    }
    return true;
}
