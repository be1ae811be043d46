// The sync-message registry's lists and its walk, and the registry of the current application
// context.
#include "whiteboard/app/dc_app_sync_msg_registry.h"

#include <algorithm>

#include "whiteboard/app/dc_app_request_ids.h"

void CDCSyncMsgObservers::Add(CDCSyncMsgSink* sink, int32_t code) {
  if (sink == nullptr) return;
  List& list = lists_[code];
  const bool listed = std::any_of(list.begin(), list.end(),
                                  [sink](const Registration& entry) { return entry.sink == sink; });
  if (!listed) list.push_back({sink, next_serial_++});
}

void CDCSyncMsgObservers::Remove(CDCSyncMsgSink* sink) {
  if (sink == nullptr) return;
  for (auto& [code, list] : lists_) {
    std::erase_if(list, [sink](const Registration& entry) { return entry.sink == sink; });
  }
}

// Walks a copy: a sink's call may change the live list (and so move or free its storage). Before
// each delivery the registration is looked up again, so a sink removed by an earlier one in this
// walk hears nothing more, whatever its address now holds.
void CDCSyncMsgObservers::Notify(int32_t code, uint64_t a, uint64_t b) {
  const auto found = lists_.find(code);
  if (found == lists_.end()) return;
  const List walked = found->second;
  for (const Registration& registration : walked) {
    if (registration.sink == nullptr || !StillRegistered(code, registration)) continue;
    registration.sink->OnSyncMsg(code, a, b);
  }
}

std::optional<std::vector<CDCSyncMsgSink*>> CDCSyncMsgObservers::ListOf(int32_t code) const {
  const auto found = lists_.find(code);
  if (found == lists_.end()) return std::nullopt;
  std::vector<CDCSyncMsgSink*> sinks;
  sinks.reserve(found->second.size());
  for (const Registration& registration : found->second) sinks.push_back(registration.sink);
  return sinks;
}

bool CDCSyncMsgObservers::StillRegistered(int32_t code, const Registration& registration) const {
  const auto found = lists_.find(code);
  if (found == lists_.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(), [&](const Registration& entry) {
    return entry.serial == registration.serial;
  });
}

CDCSyncMsgObservers& GetSyncMsgObservers() { return CurrentWbAppContext().SyncMsgObservers(); }

void AddEventObserver(CDCSyncMsgObservers& registry, CDCSyncMsgSink* sink, int32_t code) {
  registry.Add(sink, code);
}

void RemoveEventObserver(CDCSyncMsgObservers& registry, CDCSyncMsgSink* sink) {
  registry.Remove(sink);
}

void NotifyEventObservers(CDCSyncMsgObservers& registry, int32_t code, uint64_t a, uint64_t b) {
  registry.Notify(code, a, b);
}
