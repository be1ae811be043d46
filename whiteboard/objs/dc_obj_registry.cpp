// The registry of live drawables by element id, and the current application context's one.
#include "whiteboard/objs/dc_obj_registry.h"

#include <algorithm>

#include "whiteboard/app/dc_app_request_ids.h"
#include "whiteboard/objs/dc_obj.h"

std::shared_ptr<CDCObj> DCObjRegistry::Find(uint64_t id) const {
  const auto it = entries_.find(id);
  return it != entries_.end() ? it->second.lock() : nullptr;
}

void DCObjRegistry::Insert(uint64_t id, const std::shared_ptr<CDCObj>& obj) {
  entries_.insert_or_assign(id, obj);
  // Every element id ever seen would otherwise stay: pruning when the map has doubled keeps the
  // cost per insertion constant on average.
  if (entries_.size() >= 2 * std::max<size_t>(size_at_last_pruning_, 1)) PruneDeadEntries();
}

void DCObjRegistry::Clear() {
  entries_.clear();
  size_at_last_pruning_ = 0;
}

// ---- base helper's own ----
void DCObjRegistry::PruneDeadEntries() {
  std::erase_if(entries_, [](const auto& entry) { return entry.second.expired(); });
  size_at_last_pruning_ = entries_.size();
}

DCObjRegistry& GetDCObjRegistry() { return CurrentWbAppContext().ObjRegistry(); }
