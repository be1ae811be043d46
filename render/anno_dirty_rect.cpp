// Growing the dirty rectangle: unions, the whole target, and rectangles just drawn mapped to
// target pixels and clamped to the target.
#include "render/anno_dirty_rect.h"

#include <algorithm>
#include <cmath>

#include "anno/doc/anno_float_convert.h"
#include "engine/anno_log.h"

namespace {

constexpr double kInt32Lowest = std::numeric_limits<int32_t>::min();
constexpr double kInt32Highest = std::numeric_limits<int32_t>::max();

// value (finite) truncated toward zero, or rounded half away from zero, then held to i32.
int32_t SaturateToInt32(double value, FloatRounding rounding) {
  const double whole =
      rounding == FloatRounding::kTowardZero ? std::trunc(value) : std::round(value);
  return static_cast<int32_t>(std::clamp(whole, kInt32Lowest, kInt32Highest));
}

int32_t SaturateToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool IsFinite(const tagAnnoRectF& r) {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
         std::isfinite(r.bottom);
}

// The corners truncated and ordered, widened by margin on every side (in 64 bits, then held to
// i32 so that the widening of a rectangle near the i32 limits cannot wrap).
tagAnnoRect OrderedAndWidened(const tagAnnoRectF& drawn, int64_t margin) {
  const int64_t x0 = SaturateToInt32(drawn.left, FloatRounding::kTowardZero);
  const int64_t y0 = SaturateToInt32(drawn.top, FloatRounding::kTowardZero);
  const int64_t x1 = SaturateToInt32(drawn.right, FloatRounding::kTowardZero);
  const int64_t y1 = SaturateToInt32(drawn.bottom, FloatRounding::kTowardZero);
  return {SaturateToInt32(std::min(x0, x1) - margin), SaturateToInt32(std::min(y0, y1) - margin),
          SaturateToInt32(std::max(x0, x1) + margin), SaturateToInt32(std::max(y0, y1) + margin)};
}

tagAnnoRect ClampedToTarget(const tagAnnoRect& r, int32_t width, int32_t height) {
  const int32_t left = std::min(std::max(r.left, 0), width);
  const int32_t top = std::min(std::max(r.top, 0), height);
  return {left, top, std::max(left, std::min(r.right, width)),
          std::max(top, std::min(r.bottom, height))};
}

}  // namespace

bool CAnnoDirtyRect::IsEmpty() const {
  return rect_.left == kAnnoEmptyDirtyRect.left && rect_.top == kAnnoEmptyDirtyRect.top &&
         rect_.right == kAnnoEmptyDirtyRect.right && rect_.bottom == kAnnoEmptyDirtyRect.bottom;
}

void CAnnoDirtyRect::Unite(const tagAnnoRect& rect) {
  rect_.left = std::min(rect_.left, rect.left);
  rect_.top = std::min(rect_.top, rect.top);
  rect_.right = std::max(rect_.right, rect.right);
  rect_.bottom = std::max(rect_.bottom, rect.bottom);
}

void CAnnoDirtyRect::UniteTarget(int32_t width, int32_t height) {
  Unite({std::min(0, width), std::min(0, height), std::max(0, width), std::max(0, height)});
}

bool CAnnoDirtyRect::UniteDrawn(const tagAnnoRectF& drawn, float line_width,
                                const CAnnoTransform& transform, int32_t target_width,
                                int32_t target_height) {
  if (!IsFinite(drawn) || !std::isfinite(line_width)) {
    ANNO_LOG_WARNING("[CAnnoDirtyRect::UniteDrawn] a rectangle or width that is not finite");
    return false;
  }
  tagAnnoRect rect =
      OrderedAndWidened(drawn, SaturateToInt32(line_width, FloatRounding::kHalfAwayFromZero));
  if (TransformRectBounds(rect, transform) != 0) {
    ANNO_LOG_WARNING(
        "[CAnnoDirtyRect::UniteDrawn] the mapped rectangle does not fit integers; "
        "the whole target becomes dirty");
    UniteTarget(target_width, target_height);
    return true;
  }
  Unite(ClampedToTarget(rect, target_width, target_height));
  return true;
}
