// The integer point of the annotation side's records and wire format; the float point and the
// rectangle live in the public engine header beside the host records that use them.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"

struct tagAnnoPoint {
  int32_t x;
  int32_t y;

  friend bool operator==(const tagAnnoPoint&, const tagAnnoPoint&) = default;
};
static_assert(sizeof(tagAnnoPoint) == 8);
