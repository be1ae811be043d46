// Request ids of the whiteboard application: one process-wide counter held in the application's
// context (so that tests start each from 0), and the holder of the last id taken. The context also
// holds the sync-message registry and the drawables' registry.
#pragma once

#include <cstdint>

#include "engine/anno_id.h"
#include "whiteboard/app/dc_app_sync_msg_registry.h"
#include "whiteboard/objs/dc_obj_registry.h"

// The application's process-wide values. Everything whiteboard runs on the main thread, so the
// counter and the registry need no lock and the swap of contexts none either.
class CWbAppContext {
 public:
  // The next request id: the counter is read, then incremented (the first id is 0, and it wraps).
  uint32_t TakeRequestId() { return next_request_id_++; }
  CDCSyncMsgObservers& SyncMsgObservers() { return sync_msg_observers_; }
  DCObjRegistry& ObjRegistry() { return obj_registry_; }

 private:
  uint32_t next_request_id_ = 0;
  CDCSyncMsgObservers sync_msg_observers_;
  DCObjRegistry obj_registry_;
};

// The current context; a process-wide default one until a scope makes another current.
CWbAppContext& CurrentWbAppContext();

// Makes a context current until the end of the scope, then restores the previous one.
class ScopedWbAppContext {
 public:
  explicit ScopedWbAppContext(CWbAppContext& context);
  ~ScopedWbAppContext();
  ScopedWbAppContext(const ScopedWbAppContext&) = delete;
  ScopedWbAppContext& operator=(const ScopedWbAppContext&) = delete;

 private:
  CWbAppContext* previous_;
};

// Takes the next id of the current context's counter.
uint32_t TakeNextRequestId();

// Holds the id of the application's most recent request; 0xFFFFFFFF until the first.
class CWbAsyncReqIdGenerator final : public CAnnoReqId {
 public:
  // Takes the next process-wide id, keeps it and returns it.
  uint32_t Take();
  uint32_t Current() const { return GetReqId(); }
};
