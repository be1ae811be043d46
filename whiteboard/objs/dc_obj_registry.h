// The map from element id to the live drawable made for it, which keeps the factory at one
// drawable per element. It holds weak references only; the whiteboard application's context
// owns it, so that each test starts with an empty one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

class CDCObj;

class DCObjRegistry {
 public:
  // The live drawable of the id; empty when none (or its entry died).
  std::shared_ptr<CDCObj> Find(uint64_t id) const;
  // Records the drawable for the id, overwriting what was there. Dead entries are pruned
  // whenever the map has doubled since the last pruning, so that ids seen once do not pile up.
  void Insert(uint64_t id, const std::shared_ptr<CDCObj>& obj);
  size_t Size() const { return entries_.size(); }
  void Clear();

 private:
  std::unordered_map<uint64_t, std::weak_ptr<CDCObj>> entries_;
  size_t size_at_last_pruning_ = 0;

  // ---- base helper's own ----
  // Drops the entries whose drawable died; the live ones stay.
  void PruneDeadEntries();
};

// The registry of the current application context.
DCObjRegistry& GetDCObjRegistry();
