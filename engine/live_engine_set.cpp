// The live-engine set. Built once per process and never torn down: the worker may still test it
// while the process exits.
#include "engine/live_engine_set.h"

#include <map>

namespace {

struct LiveEngineSet {
  std::recursive_mutex mutex;
  std::map<const void*, uint64_t> owners;  // address to generation
  uint64_t last_generation = 0;            // 64 bits: never wraps in a process's life
};

LiveEngineSet& Set() {
  static LiveEngineSet* const set = new LiveEngineSet;
  return *set;
}

}  // namespace

void InitLiveEngineSet() { Set(); }

std::recursive_mutex& LiveEngineMutex() { return Set().mutex; }

uint64_t RegisterLiveEngine(const void* owner) {
  std::lock_guard<std::recursive_mutex> lock(Set().mutex);
  const auto [entry, inserted] = Set().owners.try_emplace(owner, Set().last_generation + 1);
  if (inserted) ++Set().last_generation;
  return entry->second;
}

void UnregisterLiveEngine(const void* owner) {
  std::lock_guard<std::recursive_mutex> lock(Set().mutex);
  Set().owners.erase(owner);
}

bool IsLiveEngine(const void* owner, uint64_t generation) {
  std::lock_guard<std::recursive_mutex> lock(Set().mutex);
  const auto entry = Set().owners.find(owner);
  return entry != Set().owners.end() && entry->second == generation;
}

bool IsLiveEngine(const void* owner) {
  std::lock_guard<std::recursive_mutex> lock(Set().mutex);
  return Set().owners.count(owner) != 0;
}

size_t LiveEngineCount() {
  std::lock_guard<std::recursive_mutex> lock(Set().mutex);
  return Set().owners.size();
}
