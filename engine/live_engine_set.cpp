// The live-engine set. Built once per process and never torn down: the worker may still test it
// while the process exits.
#include "engine/live_engine_set.h"

#include <set>

namespace {

struct LiveEngineSet {
  std::recursive_mutex mutex;
  std::set<const void*> owners;
};

LiveEngineSet& Set() {
  static LiveEngineSet* const set = new LiveEngineSet;
  return *set;
}

}  // namespace

void InitLiveEngineSet() { Set(); }

std::recursive_mutex& LiveEngineMutex() { return Set().mutex; }

void RegisterLiveEngine(const void* owner) {
  std::lock_guard<std::recursive_mutex> lock(Set().mutex);
  Set().owners.insert(owner);
}

void UnregisterLiveEngine(const void* owner) {
  std::lock_guard<std::recursive_mutex> lock(Set().mutex);
  Set().owners.erase(owner);
}

bool IsLiveEngine(const void* owner) {
  std::lock_guard<std::recursive_mutex> lock(Set().mutex);
  return Set().owners.count(owner) != 0;
}

size_t LiveEngineCount() {
  std::lock_guard<std::recursive_mutex> lock(Set().mutex);
  return Set().owners.size();
}
