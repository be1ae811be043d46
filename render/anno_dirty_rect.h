// The dirty rectangle of a device context: the part of its target, in target pixels (device
// space, y upward from the bottom row), that drawing has changed since the compositor last took it.
#pragma once

#include <cstdint>
#include <limits>

#include "anno/anno_engine.h"
#include "anno/doc/anno_transform.h"
#include "render/anno_draw_types.h"

// The empty value: any union with a real rectangle yields that rectangle. Readers recognise it by
// these exact values (a zero-width rectangle at the target's edge is not empty).
inline constexpr tagAnnoRect kAnnoEmptyDirtyRect = {
    std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
    std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};

class CAnnoDirtyRect {
 public:
  const tagAnnoRect& Rect() const { return rect_; }
  // Exactly the empty value.
  bool IsEmpty() const;
  // Back to the empty value; only the reader of the rectangle (the layer refresh) does this.
  void Reset() { rect_ = kAnnoEmptyDirtyRect; }

  // Grows to include rect as given (no ordering, no clamping).
  void Unite(const tagAnnoRect& rect);
  // Grows to include the whole target of width x height: (min(0, w), min(0, h)) to
  // (max(0, w), max(0, h)).
  void UniteTarget(int32_t width, int32_t height);
  // Grows by a rectangle just drawn with a line of line_width: its corners truncated toward zero
  // and put in order, widened on every side by the width rounded half away from zero (a negative
  // width narrows), mapped to target pixels through transform, and clamped to the target so that
  // the dirty rectangle never leaves it.
  //
  // Coordinates beyond the i32 range count as the nearest i32. A rectangle or width that is not
  // finite is refused (false, logged, nothing united): nothing can have been drawn with it. When
  // the mapped rectangle does not fit integers, the whole target is united instead, so that no
  // drawn pixel is left out.
  bool UniteDrawn(const tagAnnoRectF& drawn, float line_width, const CAnnoTransform& transform,
                  int32_t target_width, int32_t target_height);

 private:
  tagAnnoRect rect_ = kAnnoEmptyDirtyRect;
};
