// The base of the shareable records attached to annotation objects (line and fill formats, text
// frames, transforms): reference counted, and serialisable as part of an object's section.
#pragma once

#include <cstdint>

#include "anno/doc/anno_seriable.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_count.h"

// Virtual slots, in order: CAnnoRefCount::Destroy, the destructor, the deleting destructor,
// CAnnoSeriable::Serialize, CAnnoSeriable::Deserialize. A format starts with reference count 0;
// the release that brings the count back to 0 calls Destroy, which each concrete class defines
// (normally `delete this`), so formats shared by reference live on the heap.
class CAnnoFormat : public CAnnoRefCount, public CAnnoSeriable {
 protected:
  CAnnoFormat() = default;
  virtual ~CAnnoFormat() = default;

 public:
  // Declared again so that they follow the destructors in this class's own table.
  uint32_t Serialize(CAnnoBuf& stream) const override = 0;
  uint32_t Deserialize(CAnnoBuf& stream) override = 0;
};
