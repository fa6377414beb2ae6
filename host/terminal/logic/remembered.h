// Values worked out once per key and looked up after.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace term {

// A hash of a few numbers.
inline uint64_t HashOfNumbers(std::initializer_list<uint64_t> numbers) {
  uint64_t hash = 0;
  for (uint64_t number : numbers) {
    hash = (hash ^ number) * 0x9E3779B97F4A7C15u;
    hash ^= hash >> 29;
  }
  return hash;
}

// What is worked out for each key, kept the first time it is asked for: a
// table of slots addressed by the key's hash over the values in the order
// they came. A screen asks for a few dozen, again and again; each costs no
// allocation of its own, and a value stays where it is (a reference to it
// holds) however many come after it. `HashOf`: a function object that gives
// a key's hash.
template <typename KeyType, typename ValueType, typename HashOf>
class Memo {
 public:
  // The value for `key`, worked out by `workOut` (which may ask this memo
  // for others) if it is not known yet.
  template <typename WorkOut>
  const ValueType& Get(const KeyType& key, WorkOut workOut) {
    const uint64_t hash = HashOf{}(key);
    if (const ValueType* known = Find(key, hash)) return *known;
    ValueType value = workOut();
    if (count_ % BlockEntries == 0) blocks_.emplace_back(new Entry[BlockEntries]);
    Entry& entry = At(count_++);
    entry = {key, std::move(value), hash};
    if (2 * count_ > slots_.size()) {
      size_t size = slots_.empty() ? 32 : slots_.size();
      while (2 * count_ > size) size *= 2;
      slots_.assign(size, 0);
      for (size_t index = 0; index < count_; ++index) Place(index);
    } else {
      Place(count_ - 1);
    }
    return entry.Value;
  }
  void Clear() {
    blocks_.clear();
    count_ = 0;
    slots_.clear();
  }

 private:
  struct Entry {
    KeyType Key;
    ValueType Value;
    uint64_t Hash;
  };
  // The entries in blocks that never move, found by shift and mask: a
  // deque's indexing cost a look-up more than the probing.
  static constexpr size_t BlockEntries = 8;
  Entry& At(size_t index) const { return blocks_[index / BlockEntries][index % BlockEntries]; }
  const ValueType* Find(const KeyType& key, uint64_t hash) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
      const Entry& entry = At(slots_[slot] - 1);
      if (entry.Hash == hash && entry.Key == key) return &entry.Value;
    }
    return nullptr;
  }
  // Gives entry `index` the first free slot from its hash on.
  void Place(size_t index) {
    const size_t mask = slots_.size() - 1;
    size_t slot = At(index).Hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(index + 1);
  }

  std::vector<std::unique_ptr<Entry[]>> blocks_;
  size_t count_ = 0;
  std::vector<uint32_t> slots_;  // an entry's index + 1; 0: free
};

}  // namespace term
