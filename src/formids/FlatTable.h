// A hash table of plain keys and values in one array (open addressing, linear probing), for the
// merge's tables of hundreds of thousands of objects: no allocation per entry and no pointer
// chasing, where a node-based map spent most of a large merge in malloc and cache misses.
// Entries are never removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The keys it takes: integers, or a pair of them.
struct FlatKeyHash {
    static std::uint64_t Mix(std::uint64_t x) {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ull;
        return x ^ (x >> 33);
    }
    std::uint64_t operator()(std::uint64_t key) const { return Mix(key); }
    std::uint64_t operator()(const std::pair<std::uint64_t, std::uint64_t>& key) const {
        return Mix(key.first ^ Mix(key.second));
    }
};

template <class Key, class Value>
class FlatTable {
public:
    explicit FlatTable(std::size_t expected = 0) { Reserve(expected); }

    // The value of key, and whether it was made now (from value) or was there.
    std::pair<Value*, bool> TryEmplace(const Key& key, const Value& value) {
        if ((size_ + 1) * 4 > slots_.size() * 3) Reserve(size_ + 1);
        std::size_t at = Home(key);
        while (slots_[at].used) {
            if (slots_[at].key == key) return {&slots_[at].value, false};
            at = (at + 1) & mask_;
        }
        slots_[at] = {key, value, true};
        ++size_;
        return {&slots_[at].value, true};
    }

    Value* Find(const Key& key) {
        return const_cast<Value*>(static_cast<const FlatTable&>(*this).Find(key));
    }
    const Value* Find(const Key& key) const {
        if (size_ == 0) return nullptr;
        for (std::size_t at = Home(key); slots_[at].used; at = (at + 1) & mask_) {
            if (slots_[at].key == key) return &slots_[at].value;
        }
        return nullptr;
    }

    std::size_t Size() const { return size_; }

    // Every entry, in no particular order.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (const Slot& slot : slots_) {
            if (slot.used) visit(slot.key, slot.value);
        }
    }

    // Room for count entries without growing.
    void Reserve(std::size_t count) {
        std::size_t capacity = 16;
        while (capacity * 3 < count * 4) capacity *= 2;
        if (capacity <= slots_.size()) return;
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        mask_ = capacity - 1;
        size_ = 0;
        for (const Slot& slot : old) {
            if (slot.used) TryEmplace(slot.key, slot.value);
        }
    }

private:
    struct Slot {
        Key key{};
        Value value{};
        bool used = false;
    };
    std::size_t Home(const Key& key) const { return static_cast<std::size_t>(FlatKeyHash{}(key)) & mask_; }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};
