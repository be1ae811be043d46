// The face of everything the annotation side writes to and reads from the wire: objects, their
// formats and transforms each serialise themselves through the stream.
#pragma once

#include <cstdint>

#include "engine/anno_buf.h"

// Interface slots, in order: Serialize, Deserialize. Both return 0 on success and non-zero on
// failure. Nothing is ever destroyed through this face, so its destructor is protected and not
// virtual; the classes that own a lifetime (the reference count) provide the virtual one.
class CAnnoSeriable {
 public:
  // Appends the record at the stream's position.
  virtual uint32_t Serialize(CAnnoBuf& stream) const = 0;
  // Reads the record from the stream's position. A reader that fails leaves the object in a
  // defined state of its own choosing (documented by each class), never half-read garbage.
  virtual uint32_t Deserialize(CAnnoBuf& stream) = 0;

 protected:
  CAnnoSeriable() = default;
  ~CAnnoSeriable() = default;
};
