// Bounds of point outlines: the axis-aligned quad around two outlines, and the point test of an
// outline's box grown by a tolerance (the even-odd crossing rule over the grown box).
#include "anno/doc/anno_outline_bounds.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr size_t kQuadCorners = 4;

}  // namespace

void UnionOutlineBounds(std::vector<tagAnnoPointF>& points,
                        const std::vector<tagAnnoPointF>& other) {
  const size_t total = points.size() + other.size();
  // The quad always has four places to go into, even when the outline came in short.
  const tagAnnoPointF first = !points.empty() ? points.front()
                              : !other.empty() ? other.front()
                                               : tagAnnoPointF{0, 0};
  if (points.size() < kQuadCorners) points.resize(kQuadCorners, first);
  if (total < 2) {
    std::fill_n(points.begin(), kQuadCorners, first);
    return;
  }
  float left = first.x;
  float top = first.y;
  float right = first.x;
  float bottom = first.y;
  auto take = [&](const tagAnnoPointF& p) {
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
  };
  // Read everything before the first four places are overwritten.
  std::for_each(points.begin(), points.end(), take);
  std::for_each(other.begin(), other.end(), take);
  points[0] = {left, top};
  points[1] = {right, top};
  points[2] = {right, bottom};
  points[3] = {left, bottom};
}

bool PointInQuadWithTolerance(const std::vector<tagAnnoPointF>& quad, int32_t x, int32_t y,
                              float tolerance) {
  if (quad.size() != kQuadCorners) return false;
  std::vector<tagAnnoPointF> box = quad;
  UnionOutlineBounds(box, {});
  // In double: a grown box of large coordinates loses no precision against an i32 point.
  const double t = tolerance;
  const double left = box[0].x - t;
  const double top = box[0].y - t;
  const double right = box[2].x + t;
  const double bottom = box[2].y + t;
  // The even-odd crossing rule over an axis-parallel box: a ray towards +x crosses the right
  // edge and not the left one exactly when left <= x < right, and an edge counts only when the
  // point's y lies in [top, bottom). A box shrunk past empty holds no point (the negated tests
  // also answer false for NaN).
  const double px = x;
  const double py = y;
  return left <= px && px < right && top <= py && py < bottom;
}
