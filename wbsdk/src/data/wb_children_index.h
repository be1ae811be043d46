// The index kept beside an element's children list: which ids the list holds, each with an order
// key that grows with the place of its first entry. It answers "is this id listed" and "which of
// two listed ids stands in front" without walking the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>

namespace wbsdk::data {

class WBChildrenIndex {
 public:
  // The stored list the index was last brought in step with: its holder, the element's count of
  // list stores at that moment, and its length. Any other list is not what the index describes.
  struct Stamp {
    const void* holder = nullptr;
    uint64_t generation = 0;
    size_t length = 0;
    bool operator==(const Stamp&) const = default;
  };

  bool InStepWith(const Stamp& stamp) const { return built_ && stamp_ == stamp; }

  // Describes the list anew; an id listed twice keeps the key of its first entry, the one the
  // z-order walk visits.
  void Rebuild(const std::list<uint64_t>* list, const Stamp& stamp) {
    keys_.clear();
    keys_.max_load_factor(1.0f);
    first_key_ = 0;
    next_key_ = 0;
    if (list != nullptr) {
      keys_.reserve(list->size());
      for (uint64_t id : *list) {
        if (keys_.emplace(id, next_key_).second) ++next_key_;
      }
    }
    built_ = true;
    stamp_ = stamp;
  }

  std::optional<int64_t> KeyOf(uint64_t id) const {
    auto it = keys_.find(id);
    if (it == keys_.end()) return std::nullopt;
    return it->second;
  }
  bool Lists(uint64_t id) const { return keys_.count(id) != 0; }

  // The list gained an entry at its end (the id not listed before).
  void Appended(uint64_t id, const Stamp& stamp) {
    keys_.emplace(id, next_key_++);
    stamp_ = stamp;
  }
  // The list lost every entry of an id; the others keep their keys, which still grow with
  // their places.
  void Removed(uint64_t id, const Stamp& stamp) {
    keys_.erase(id);
    stamp_ = stamp;
  }
  // Listed ids now stand, in this order, in front of (or behind) every other entry.
  void MovedToFront(uint64_t id) { keys_[id] = next_key_++; }
  void MovedToBack(uint64_t id) { keys_[id] = --first_key_; }
  void Restamp(const Stamp& stamp) { stamp_ = stamp; }

 private:
  std::unordered_map<uint64_t, int64_t> keys_;
  int64_t first_key_ = 0;
  int64_t next_key_ = 0;
  bool built_ = false;
  Stamp stamp_;
};

}  // namespace wbsdk::data
