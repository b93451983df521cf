// Values by object ID (24 bits) within one file: an array over the span of the IDs where they are
// dense, as a file's mostly are, so that the look-ups of a large file stay near each other in
// memory; a hash table where they are sparse, or for an ID outside the span. The IDs to come are
// shown first, so that the span is known before the first value.
#pragma once

#include "formids/FlatTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

template <class Value>
class IdTable {
public:
    // An ID that a value will be made for; all of them before Prepare.
    void Expect(std::uint32_t id) {
        lowest_ = std::min(lowest_, id);
        highest_ = std::max(highest_, id);
        ++expected_;
    }
    void Prepare() {
        if (expected_ == 0) return;
        // Past twice as many slots as values the array would mostly hold nothing.
        const std::uint64_t span = std::uint64_t{highest_} - lowest_ + 1;
        if (span > 2 * std::uint64_t{expected_} + 1024) {
            others_.Reserve(expected_);
            return;
        }
        dense_.assign(static_cast<std::size_t>(span), {});
    }

    // The value of id, and whether it was made now (from value) or was there.
    std::pair<Value*, bool> TryEmplace(std::uint32_t id, const Value& value) {
        if (id - lowest_ < dense_.size()) {
            Slot& slot = dense_[id - lowest_];
            const bool fresh = !slot.met;
            if (fresh) slot = {value, true};
            return {&slot.value, fresh};
        }
        return others_.TryEmplace(id, value);
    }
    const Value* Find(std::uint32_t id) const {
        if (id - lowest_ < dense_.size()) return dense_[id - lowest_].met ? &dense_[id - lowest_].value : nullptr;
        return others_.Find(id);
    }
    Value* Find(std::uint32_t id) { return const_cast<Value*>(std::as_const(*this).Find(id)); }

    // Every value with its ID, in no particular order.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (std::size_t i = 0; i < dense_.size(); ++i) {
            if (dense_[i].met) visit(lowest_ + static_cast<std::uint32_t>(i), dense_[i].value);
        }
        others_.ForEach([&](std::uint64_t id, const Value& value) { visit(static_cast<std::uint32_t>(id), value); });
    }

private:
    struct Slot {
        Value value{};
        bool met = false;
    };
    std::uint32_t lowest_ = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t highest_ = 0;
    std::size_t expected_ = 0;
    std::vector<Slot> dense_;
    FlatTable<std::uint64_t, Value> others_;
};
