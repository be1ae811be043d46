// The intrusive reference count of engine objects: a plain (not atomic) count right after the
// interface pointer. Dropping the last reference calls Destroy(), which each class defines.
#pragma once

#include <cstdint>

class CAnnoRefCount {
 public:
  virtual void Destroy() = 0;

  uint32_t AddRef() { return ++ref_count_; }
  // Drops one reference; Destroy() runs when the count reaches zero. Returns the new count.
  uint32_t ReleaseRef() {
    const uint32_t remaining = --ref_count_;
    if (remaining == 0) Destroy();
    return remaining;
  }
  uint32_t RefCount() const { return ref_count_; }

 protected:
  CAnnoRefCount() = default;
  ~CAnnoRefCount() = default;
  CAnnoRefCount(const CAnnoRefCount&) = delete;
  CAnnoRefCount& operator=(const CAnnoRefCount&) = delete;

  uint32_t ref_count_ = 0;
};
