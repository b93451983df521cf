// Where in a large file the tags stand that the group scans stop at, found ahead of the walk by
// worker threads, each taking the next slice of the file in turn from the first group that needs
// them (none when no group does); a scan then jumps from one such word to the next instead of
// reading every word between. What a scan finds is what reading every word finds: a position
// counts only where the scan's own thread reads the tag there, and a slice that no worker has
// found yet is found by that thread itself, or awaited.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TagPositions {
public:
    // The tags it finds: those that scans look for through nested groups, the worldspace loader's
    // "WRLD" and "GRUP", and "CELL", the listed type whose group holds groups of records (tags as
    // the words their Tag's Value() is).
    static bool Finds(std::uint32_t tag);

    // The ways of passing over bytes for the tags' starts: a byte at a time, or sixteen or
    // thirty-two at a time with the processor's vector instructions. Each finds the same starts.
    enum class Scan { Bytewise, Sse2, Avx2 };
    // Whether this build, on this processor, has scan.
    static bool CanScan(Scan scan);
    // The widest scan it has, which the workers use.
    static Scan FastestScan();
    // Appends every position in [from, to) where a found tag starts, whatever its distance from any
    // other, from `from` on, in ascending order; the bytes up to `to` + 3 (at most size) are read.
    static void FindTags(const std::uint8_t* bytes, std::size_t size, std::size_t from, std::size_t to,
                         std::vector<std::uint32_t>& positions, Scan scan = FastestScan());

    // Files from this size on are worth the threads.
    static constexpr std::size_t SmallestFile = std::size_t{8} << 20;
    static constexpr std::size_t SliceSize = std::size_t{1} << 20;

    // Starts finding the tags in bytes[0, size) on the given number of worker threads (fewer if the
    // system gives fewer), the first of which maps the pages before the workers' start ahead of the
    // walk (MapPagesAhead). The bytes must stay as they are until it is destroyed.
    TagPositions(const std::uint8_t* bytes, std::size_t size, unsigned workers);
    // Stops the workers once their slice is done, and waits for them.
    ~TagPositions();
    TagPositions(const TagPositions&) = delete;
    TagPositions& operator=(const TagPositions&) = delete;

    // Where a scan of 4-byte words from `from` stops when it steps over every word that is neither
    // first nor second (both among the tags it finds) and ends where the next word would reach
    // end (at most the size): at the first such word, or after the last whole word before end.
    std::int64_t NextWord(std::int64_t from, std::int64_t end, std::uint32_t first, std::uint32_t second);

private:
    struct Slice {
        std::atomic<bool> taken{false};  // by the thread that finds it
        std::atomic<bool> found{false};
        std::vector<std::uint32_t> positions;  // from the slice's start, ascending
    };

    void Work();
    // Finds the next slice from the workers' start on that no one has taken; false when none is
    // left.
    bool FindNextSlice();
    bool TakeSlice(std::size_t slice);  // true for the one thread that takes it
    void Find(std::size_t slice);
    const Slice& FoundSlice(std::size_t slice);

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::unique_ptr<Slice[]> slices_;
    std::size_t sliceCount_;
    std::atomic<std::size_t> nextSlice_{0};  // where the workers look for a slice to take next
    std::atomic<bool> stopping_{false};
    // Where a thread waits for a slice another one is finding (std::atomic's own wait loses
    // wake-ups in some standard libraries).
    std::mutex foundLock_;
    std::condition_variable foundSignal_;
    std::vector<std::thread> workers_;
};
