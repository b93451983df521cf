#include "merge/TextMadeAhead.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {
// Large enough that the file's writer gives each block to the system as it is.
constexpr std::size_t HandedBlock = std::size_t{1} << 20;
constexpr std::size_t Blocks = 4;  // the one in the making, the one in the writing, and two between

// The blocks between the thread that makes them and the one that writes them: a few, made once
// and used again and again, so that no block's room is asked of the system anew.
class Handover {
public:
    Handover() : spare_(Blocks - 1) {
        for (std::string& block : spare_) block.reserve(BlockRoom);
        made_.reserve(BlockRoom);
    }

    // The making thread's: false once the writing refused a block.
    bool Give(std::string_view text) {
        made_.append(text);
        return made_.size() < HandedBlock || Hand();
    }
    bool HandRest() { return made_.empty() || Hand(); }
    void End() {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }
    // The writing thread's: each block in order until the making ended.
    bool WriteAll(const TextBlockWriter& write) {
        std::string block;
        while (Next(block)) {
            if (!write(block)) return false;
            block.clear();
            const std::lock_guard lock(mutex_);
            spare_.push_back(std::move(block));
            changed_.notify_all();
        }
        return true;
    }
    void Refuse() {
        const std::lock_guard lock(mutex_);
        refused_ = true;
        changed_.notify_all();
    }

private:
    static constexpr std::size_t BlockRoom = HandedBlock + HandedBlock / 8;  // a block and the most given at once, most often

    bool Hand() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return refused_ || !spare_.empty(); });
        if (refused_) return false;
        handed_.push_back(std::move(made_));
        made_ = std::move(spare_.back());
        spare_.pop_back();
        changed_.notify_all();
        return true;
    }
    bool Next(std::string& block) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ended_ || !handed_.empty(); });
        if (handed_.empty()) return false;
        block = std::move(handed_.front());
        handed_.pop_front();
        return true;
    }

    std::string made_;  // the making thread's block in the making
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> handed_;  // made, to be written
    std::vector<std::string> spare_;  // written, or not yet used
    bool ended_ = false;
    bool refused_ = false;
};
}  // namespace

bool WriteMadeAhead(const std::function<bool(const TextBlockWriter& give)>& make, const TextBlockWriter& write) {
    Handover handover;
    std::future<bool> made = std::async(std::launch::async, [&] {
        // Ended however make ends, so that the writing stops waiting for more.
        struct Ending {
            Handover& handover;
            ~Ending() { handover.End(); }
        } ending{handover};
        const bool whole = make([&](std::string_view text) { return handover.Give(text); });
        return handover.HandRest() && whole;
    });
    // Refused however the writing ends, so that the making stops waiting for room.
    struct Refusing {
        Handover& handover;
        ~Refusing() { handover.Refuse(); }
    };
    bool written = false;
    {
        const Refusing refusing{handover};
        written = handover.WriteAll(write);
    }
    return made.get() && written;
}
